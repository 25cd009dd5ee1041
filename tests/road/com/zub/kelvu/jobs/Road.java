package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The out-of-process road as a client application drives it: a queue of the bridge, the job host
 * beside it as a process of its own, and the jobs of the print stand-in inside the host.
 */
final class Road {
    /** The engine in the host fires this when a job of a handle with the callback prints. */
    static final String FIELD_SCRIPT = "ZubPrJobPrint;FieldAnalyzeCallback;values=7;text=Feldinhalt";

    private Road() {}

    /**
     * A logging directory without the logging library: neither side logs, as under load nothing
     * should. It goes with what is in it at the VM's exit.
     */
    static Path quietDirectory() throws IOException {
        return JobHost.temporaryDirectory("kelvu-road-");
    }

    /** A queue of 64 blocks, or of as many as maxConcurrent requests need (2 x maxConcurrent + 1). */
    static long createQueue(int maxConcurrent, int messageSize, Path logDirectory) {
        return createQueue(maxConcurrent, messageSize, Math.max(64, 2 * maxConcurrent + 1), logDirectory);
    }

    static long createQueue(int maxConcurrent, int messageSize, int blocks, Path logDirectory) {
        long queue = NembraStub.createIpcMessageQueue(1, maxConcurrent, messageSize, blocks, logDirectory + File.separator);
        if (queue == 0 || NembraStub.getMqName(queue).isEmpty()) {
            throw new AssertionError("no queue");
        }
        return queue;
    }

    /** The host on the queue; one that still runs at the VM's exit ends through the kill message. */
    static Process startHost(long queue, int workers, int messageSize, Path logDirectory) throws IOException {
        return JobHost.start(NembraStub.getMqName(queue), workers, messageSize, logDirectory);
    }

    static boolean set(long queue, long handle, String type, String name, byte[] value) {
        return NembraStub.execute(queue, job("set" + type + "Property", handle, "format", text(name), value), null);
    }

    /** The value cell after the job; null when the job failed. */
    static byte[] get(long queue, long handle, String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, "format", text(name), new byte[0]);
        return NembraStub.execute(queue, cells, null) ? cells[4] : null;
    }

    static long newHandle(long queue) {
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        if (!NembraStub.execute(queue, cells, null)) {
            throw new AssertionError("getNewHandle failed");
        }
        return readLong(cells[3]);
    }

    /** A handle whose print fires the field callback, with "CWRPrint" chosen as its function. */
    static long callbackHandle(long queue) {
        long handle = newHandle(queue);
        if (!set(queue, handle, "String", "ActivateCallback", text("FieldCallback"))
                || !set(queue, handle, "String", "CWRFunction", text("CWRPrint"))) {
            throw new AssertionError("callback set-up failed");
        }
        return handle;
    }

    /** Runs the chosen function; the engine calls back during it. */
    static byte[][] runJob(long handle) {
        return job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0));
    }

    /** Resident memory of a process in KiB, from /proc. */
    static long residentKiB(long pid) throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/" + pid + "/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        throw new AssertionError("no VmRSS for " + pid);
    }

    /** Whether a process that need not be ours has ended (gone, or a zombie nobody has reaped yet). */
    static boolean ended(long pid) {
        try {
            String stat = Files.readString(Paths.get("/proc/" + pid + "/stat"));
            char state = stat.charAt(stat.lastIndexOf(')') + 2);
            return state == 'Z' || state == 'X';
        } catch (IOException gone) {
            return true;
        }
    }

    /** The entries of /dev/shm whose names contain the text. */
    static List<String> sharedObjectsNamed(String text) {
        List<String> names = new ArrayList<>();
        String[] all = new File("/dev/shm").list();
        for (String name : all == null ? new String[0] : all) {
            if (name.contains(text)) {
                names.add(name);
            }
        }
        return names;
    }
}
