package com.zub.kelvu.jobs;

import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The example on both roads in one VM, through one NembraStub that declares the natives of both
 * bridges: in process through libJKelvu.so, then out of process through libjkelvu-ipc.so, which
 * creates a queue on which this program starts jobhost, as a client application does. The
 * directory of the programs is the system property kelvu.bin.
 */
public final class RoadsExample {
    private static final int MESSAGE_SIZE = 4096;

    private RoadsExample() {}

    public static void main(String[] args) throws Exception {
        // Each library binds its own execute of the class.
        NembraStub.load("JKelvu", "jkelvu-ipc");
        Example.run("In process, through libJKelvu.so:", job -> NembraStub.execute(job, null));
        System.out.println();

        Path bin = Paths.get(System.getProperty("kelvu.bin", ".")).toAbsolutePath();
        // The logging library lies there; without a configuration beside it, nothing is logged.
        String logDirectory = bin + "/";
        long queue = NembraStub.createIpcMessageQueue(1, 2, MESSAGE_SIZE, 64, logDirectory);
        String name = NembraStub.getMqName(queue);
        if (name.isEmpty()) {
            System.out.println("no queue");
            System.exit(1);
        }
        ProcessBuilder host = new ProcessBuilder(bin.resolve("jobhost").toString(), name, "2",
                Integer.toString(MESSAGE_SIZE), "0", logDirectory);
        host.inheritIO();
        host.start();
        Example.run("Out of process, through libjkelvu-ipc.so and jobhost on the queue " + name + ":",
                job -> NembraStub.execute(queue, job, null));
        System.out.println("  (the VM's exit sends jobhost the kill message)");
    }
}
