package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;

/**
 * Runs inside a class loader of its own with the NembraStub that declares both roads: loads the
 * libraries it is given and runs a job with an engine callback on each road that is loaded; the
 * other road's natives must be unbound.
 */
public final class Roads {
    private static final String REC_SCRIPT = "ZubPrJobPrint;FormularCallback;values=4;text=Alt;capacity=32";
    private static final int MESSAGE_SIZE = 4096;

    private Roads() {}

    /** How a road runs one job. */
    private interface Road {
        boolean execute(byte[][] job);
    }

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    /** A print whose engine calls back once; element 0 of the callback array Java saw. */
    private static byte[] printWithCallback(Road road, String name) {
        check(road.execute(job("setStringProperty", 0, "format", text("StandIn.Script"), text(REC_SCRIPT))),
                name + ": StandIn.Script");
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        check(road.execute(cells), name + ": getNewHandle");
        long handle = readLong(cells[3]);
        check(road.execute(job("setStringProperty", handle, "format", text("ActivateCallback"), text("RecCallback"))),
                name + ": ActivateCallback");
        check(road.execute(job("setStringProperty", handle, "format", text("CWRFunction"), text("CWRPrint"))),
                name + ": CWRFunction");
        byte[][] head = {null};
        NembraStub.setCallbackHandler(callback -> {
            head[0] = callback[0].clone();
            return true;
        });
        check(road.execute(job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0))),
                name + ": CWRExecute");
        NembraStub.setCallbackHandler(null);
        check(head[0] != null, name + ": no callback reached Java");
        check(road.execute(job("releaseHandle", handle, "format")), name + ": releaseHandle");
        return head[0];
    }

    private static void checkUnbound(Runnable call, String what) {
        try {
            call.run();
        } catch (UnsatisfiedLinkError expected) {
            return;
        }
        throw new AssertionError(what + " is bound without its library");
    }

    /**
     * Loads the libraries and runs the roads. In process, `kept` (unless 0) is a handle that an
     * earlier loader's client left unreleased: the library stays and keeps it, so it is still
     * live. Returns a handle this client leaves unreleased in turn, or 0.
     */
    public static long run(String[] libraries, long kept) throws Exception {
        NembraStub.load(libraries);
        List<String> loaded = Arrays.asList(libraries);
        long leave = 0;
        if (loaded.contains("JKelvu")) {
            check(NembraStub.setNativeLibPath("/nowhere/"), "setNativeLibPath");
            byte[] head = printWithCallback(job -> NembraStub.execute(job, null), "in process");
            check(Arrays.equals(new byte[8], head), "in process: element 0 is not eight zero bytes");
            check(kept == 0 || NembraStub.execute(job("releaseHandle", kept, "format"), null),
                    "in process: the handle left by an earlier loader's client is gone");
            byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
            check(NembraStub.execute(cells, null), "in process: getNewHandle");
            leave = readLong(cells[3]);
        } else {
            checkUnbound(() -> NembraStub.execute(new byte[0][], null), "execute(byte[][], Component)");
            checkUnbound(() -> NembraStub.setNativeLibPath(""), "setNativeLibPath");
        }
        if (loaded.contains("jkelvu-ipc")) {
            Path logDirectory = Files.createTempDirectory("kelvu-roads-");
            long queue = NembraStub.createIpcMessageQueue(1, 2, MESSAGE_SIZE, 64, logDirectory + "/");
            check(queue != 0 && !NembraStub.getMqName(queue).isEmpty(), "a queue");
            // The host ends through the kill message when this loader's library is unloaded.
            JobHost.start(NembraStub.getMqName(queue), 1, MESSAGE_SIZE, logDirectory);
            byte[] head = printWithCallback(job -> NembraStub.execute(queue, job, null), "over the queue");
            check(Arrays.equals(longCell(queue), head), "over the queue: element 0 is not the queue handle");
            check(NembraStub.resetMq(queue, MESSAGE_SIZE, 0), "resetMq");
            JobHost.removeAll(logDirectory.toFile());
        } else {
            checkUnbound(() -> NembraStub.execute(1L, new byte[0][], null), "execute(long, byte[][], Object)");
            checkUnbound(() -> NembraStub.createIpcMessageQueue(0, 1, 1, 1, null), "createIpcMessageQueue");
            checkUnbound(() -> NembraStub.getMqName(1L), "getMqName");
            checkUnbound(() -> NembraStub.resetMq(1L, 0, 0), "resetMq");
        }
        return leave;
    }
}
