package com.zub.kelvu.jobs;

import org.junit.BeforeClass;

/** The wrappers' client flows from Java through the job host. */
public class WrapperFlowsTest extends WrapperFlows {
    private static final int MESSAGE_SIZE = 4096;
    private static long queue;

    @BeforeClass
    public static void startHost() throws Exception {
        var directory = Road.quietDirectory();
        queue = Road.createQueue(4, MESSAGE_SIZE, directory);
        Road.startHost(queue, 2, MESSAGE_SIZE, directory);
    }

    @Override
    boolean execute(byte[][] cells) {
        return NembraStub.execute(queue, cells, null);
    }

    @Override
    long newHandle() {
        return Road.newHandle(queue);
    }
}
