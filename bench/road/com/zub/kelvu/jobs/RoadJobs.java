package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;

import java.util.Arrays;
import java.util.List;

/**
 * The jobs that both roads measure, over whichever bridge a benchmark gives them: each VM loads
 * one bridge, and both implement the natives of one Java class with different signatures.
 */
final class RoadJobs {
    /** One job through a bridge: the cells in, the job's result out, the reply's cells in place. */
    interface Road {
        boolean execute(byte[][] cells);
    }

    static final int MIB = 1 << 20;

    private RoadJobs() {}

    static boolean set(Road road, long handle, String type, String name, byte[] value) {
        return road.execute(job("set" + type + "Property", handle, "format", text(name), value));
    }

    static long newHandle(Road road) {
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        Timing.check(road.execute(cells), "getNewHandle");
        return readLong(cells[3]);
    }

    /**
     * A new handle on the print stand-in whose "ParentHwnd" is 3 and whose prints call back once
     * each (counted in callbacks[0]).
     */
    static long callbackHandle(Road road, int[] callbacks) {
        long handle = newHandle(road);
        Timing.check(set(road, handle, "Int", "ParentHwnd", intCell(3)), "set ParentHwnd");
        Timing.check(set(road, 0, "String", "StandIn.Script", text(Timing.FIELD_SCRIPT)), "the script");
        Timing.check(set(road, handle, "String", "ActivateCallback", text("FieldCallback")), "ActivateCallback");
        NembraStub.setCallbackHandler(cells -> ++callbacks[0] > 0);
        return handle;
    }

    /** 1 MiB of 0x42. */
    static byte[] megabyte() {
        byte[] value = new byte[MIB];
        Arrays.fill(value, (byte) 0x42);
        return value;
    }

    /**
     * The kinds both roads measure, named prefix + ".small" and so on: small jobs and callbacks on
     * `handle` (made by callbackHandle), the 1 MiB value through `large` on `largeHandle`.
     */
    static List<Timing.Kind> kinds(String prefix, int operations, Road road, long handle, int[] callbacks,
            Road large, long largeHandle, byte[] megabyte) {
        int[] smallJobs = {0};
        Timing.Kind small = new Timing.Kind(prefix + ".small", operations, () -> {
            byte[][] cells = job("getIntProperty", handle, "format", text("ParentHwnd"), new byte[0]);
            Timing.check(road.execute(cells) && readLong(cells[4]) == 3, "getIntProperty");
            // The stand-in logs every call: a log grown over the run would put its copying and
            // fresh pages into the figure, which no engine has.
            if (++smallJobs[0] % 1024 == 0) {
                Timing.check(set(road, 0, "String", "StandIn.ClearLog", text("")), "ClearLog");
            }
        });
        // Running a function takes its selection, so each run is selected anew: the job with the
        // callback is the pair less the selection alone.
        Timing.Kind select = new Timing.Kind(prefix + ".select", operations, () -> {
            Timing.check(set(road, handle, "String", "CWRFunction", text("CWRPrint")), "CWRFunction");
        });
        Timing.Kind callback = new Timing.Kind(prefix + ".selectAndRun", operations, () -> {
            Timing.check(set(road, handle, "String", "CWRFunction", text("CWRPrint")), "CWRFunction");
            byte[][] cells = job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0));
            int before = callbacks[0];
            Timing.check(road.execute(cells) && callbacks[0] == before + 1, "CWRExecute");
            // The stand-in logs every call; keep its log from growing through the run.
            if (before % 1024 == 0) {
                Timing.check(set(road, 0, "String", "StandIn.ClearLog", text("")), "ClearLog");
            }
        });
        int largeOperations = Math.max(operations / 200, 10);
        Timing.Kind setLarge = new Timing.Kind(prefix + ".set1MiB", largeOperations, () -> {
            Timing.check(set(large, largeHandle, "ByteArray", "Data", megabyte), "setByteArrayProperty");
        });
        // The same value refused by the dispatcher (a handle that is not live), so that no engine
        // work is in the figure: the request and the reply still carry it whole.
        Timing.Kind refusedLarge = new Timing.Kind(prefix + ".refused1MiB", largeOperations, () -> {
            byte[][] cells = job("setByteArrayProperty", Timing.NOT_LIVE, "format", text("Data"), megabyte);
            Timing.check(!large.execute(cells) && cells[4].length == MIB, "refused set");
        });
        return List.of(small, select, callback, setLarge, refusedLarge);
    }
}
