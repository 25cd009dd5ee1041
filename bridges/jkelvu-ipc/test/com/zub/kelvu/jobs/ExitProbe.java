package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;

import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * A client application in a VM of its own: creates a queue, starts the job host on it, runs a job
 * whose callback changes cells, and ends. Its argument is a directory that gets the host's exit
 * code ("exit") and the engine's call log ("calls"). Prints the queue's name.
 */
public final class ExitProbe {
    private ExitProbe() {}

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    public static void main(String[] args) throws Exception {
        Path directory = Paths.get(args[0]);
        Path logDirectory = JobHost.loggingDirectory();
        long queue = NembraStub.createIpcMessageQueue(1, 2, JobHost.MESSAGE_SIZE, 64, logDirectory + "/");
        String name = NembraStub.getMqName(queue);
        check(!name.isEmpty(), "a queue");
        System.out.println(name);

        // The shell keeps the host's exit code when this VM is long gone.
        List<String> command = new ArrayList<>();
        command.add("/bin/sh");
        command.add("-c");
        command.add("LD_PRELOAD=\"$KELVU_PRELOAD\" \"$0\" \"$@\"; echo $? > \"$KELVU_EXIT\"");
        command.addAll(JobHost.command(name, 2, logDirectory));
        ProcessBuilder builder = new ProcessBuilder(command);
        JobHost.script(builder.environment(), JobHost.REC_CALLBACK, directory.resolve("calls"));
        builder.environment().put("KELVU_PRELOAD", builder.environment().remove("LD_PRELOAD"));
        builder.environment().put("KELVU_EXIT", directory.resolve("exit").toString());
        builder.redirectErrorStream(true);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        builder.start();

        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        check(NembraStub.execute(queue, cells, null), "getNewHandle");
        long handle = readLong(cells[3]);
        check(NembraStub.execute(queue, job("setStringProperty", handle, "format", text("ActivateCallback"),
                text("RecCallback")), null), "ActivateCallback");
        NembraStub.setCallbackHandler(callback -> {
            if ("FormatOnRec".equals(readText(callback[2]))) {
                callback[6] = text("Neu");
                callback[7] = longCell(3);
            }
            return true;
        });
        check(NembraStub.execute(queue, job("setStringProperty", handle, "format", text("CWRFunction"),
                text("CWRPrint")), null), "CWRFunction");
        check(NembraStub.execute(queue, job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0)),
                null), "CWRExecute");
        // The VM's exit sends the kill message.
    }
}
