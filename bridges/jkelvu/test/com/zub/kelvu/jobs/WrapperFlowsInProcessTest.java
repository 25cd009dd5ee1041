package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.readLong;

/** The wrappers' client flows from Java in process, with the stand-ins beside the bridge. */
public class WrapperFlowsInProcessTest extends WrapperFlows {
    @Override
    boolean execute(byte[][] cells) {
        return NembraStub.execute(cells, null);
    }

    @Override
    long newHandle() {
        byte[][] cells = job("getNewHandle", 0, "view", new byte[0]);
        if (!execute(cells)) {
            throw new AssertionError("getNewHandle failed");
        }
        return readLong(cells[3]);
    }
}
