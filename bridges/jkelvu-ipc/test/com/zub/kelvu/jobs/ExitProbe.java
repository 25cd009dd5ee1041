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
 * with a callback, and ends. Its argument is the file that gets the host's exit code, or
 * --full-queue for a client without host. Prints the queue's name.
 */
public final class ExitProbe {
    private ExitProbe() {}

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    /**
     * A client whose host never came: one request larger than its queue waits for free blocks when
     * the VM ends. Prints the queue's name.
     */
    private static void fullQueue() throws Exception {
        Path logDirectory = JobHost.loggingDirectory();
        long queue = NembraStub.createIpcMessageQueue(1, 1, JobHost.MESSAGE_SIZE, 3, logDirectory + "/");
        String name = NembraStub.getMqName(queue);
        check(!name.isEmpty(), "a queue");
        System.out.println(name);
        Thread sender = new Thread(() -> NembraStub.execute(queue,
                job("setStringProperty", 0, "format", text("Title"), new byte[16 * JobHost.MESSAGE_SIZE]), null));
        sender.setDaemon(true);
        sender.start();
        Thread.sleep(300);
        check(sender.isAlive(), "the request waits");
    }

    public static void main(String[] args) throws Exception {
        if (args[0].equals("--full-queue")) {
            fullQueue();
            return;
        }
        Path exitFile = Paths.get(args[0]);
        Path logDirectory = JobHost.loggingDirectory();
        long queue = NembraStub.createIpcMessageQueue(1, 2, JobHost.MESSAGE_SIZE, 64, logDirectory + "/");
        String name = NembraStub.getMqName(queue);
        check(!name.isEmpty(), "a queue");
        System.out.println(name);

        // The shell keeps the host's exit code when this VM is long gone.
        List<String> command = new ArrayList<>();
        command.add("/bin/sh");
        command.add("-c");
        command.add("\"$0\" \"$@\"; echo $? > \"$KELVU_EXIT\"");
        command.addAll(JobHost.command(name, 2, logDirectory));
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("KELVU_EXIT", exitFile.toString());
        builder.redirectErrorStream(true);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        builder.start();

        check(NembraStub.execute(queue, job("setStringProperty", 0, "format", text("StandIn.Script"),
                text("ZubPrJobPrint;FormularCallback;values=4;text=Alt;capacity=32")), null), "StandIn.Script");
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        check(NembraStub.execute(queue, cells, null), "getNewHandle");
        long handle = readLong(cells[3]);
        check(NembraStub.execute(queue, job("setStringProperty", handle, "format", text("ActivateCallback"),
                text("RecCallback")), null), "ActivateCallback");
        boolean[] called = {false};
        NembraStub.setCallbackHandler(callback -> {
            called[0] = "FormatOnRec".equals(readText(callback[2]));
            return true;
        });
        check(NembraStub.execute(queue, job("setStringProperty", handle, "format", text("CWRFunction"),
                text("CWRPrint")), null), "CWRFunction");
        check(NembraStub.execute(queue, job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0)),
                null), "CWRExecute");
        check(called[0], "the callback");
        // The VM's exit sends the kill message.
    }
}
