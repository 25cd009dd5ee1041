package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;

import java.util.List;

/**
 * The jobs of the road benchmark in process, through JKelvu, in a VM of their own (both bridges
 * implement the natives of one Java class). Prints "figure NAME NANOSECONDS" lines for RoadBench.
 *
 *   InProcessBench RUNS OPERATIONS
 */
public final class InProcessBench {
    private InProcessBench() {}

    static boolean set(long handle, String type, String name, byte[] value) {
        return NembraStub.execute(job("set" + type + "Property", handle, "format", text(name), value), null);
    }

    public static void main(String[] arguments) {
        int runs = Integer.parseInt(arguments[0]);
        int operations = Integer.parseInt(arguments[1]);
        byte[][] created = job("getNewHandle", 0, "format", new byte[0]);
        Timing.check(NembraStub.execute(created, null), "getNewHandle");
        long handle = readLong(created[3]);
        Timing.check(set(handle, "Int", "ParentHwnd", intCell(3)), "set ParentHwnd");
        Timing.check(set(0, "String", "StandIn.Script", text(Timing.FIELD_SCRIPT)), "the script");
        Timing.check(set(handle, "String", "ActivateCallback", text("FieldCallback")), "ActivateCallback");
        int[] callbacks = {0};
        NembraStub.setCallbackHandler(cells -> ++callbacks[0] > 0);

        Timing.Kind small = new Timing.Kind("inprocess.small", operations, () -> {
            byte[][] cells = job("getIntProperty", handle, "format", text("ParentHwnd"), new byte[0]);
            Timing.check(NembraStub.execute(cells, null) && readLong(cells[4]) == 3, "getIntProperty");
        });
        // Running a function takes its selection, so each run is selected anew: the job with the
        // callback is the pair less the selection alone.
        Timing.Kind select = new Timing.Kind("inprocess.select", operations, () -> {
            Timing.check(set(handle, "String", "CWRFunction", text("CWRPrint")), "CWRFunction");
        });
        Timing.Kind callback = new Timing.Kind("inprocess.selectAndRun", operations, () -> {
            Timing.check(set(handle, "String", "CWRFunction", text("CWRPrint")), "CWRFunction");
            byte[][] cells = job("setLongProperty", handle, "format", text("CWRExecute"), longCell(0));
            int before = callbacks[0];
            Timing.check(NembraStub.execute(cells, null) && callbacks[0] == before + 1, "CWRExecute");
            // The stand-in logs every call; keep its log from growing through the run.
            if (before % 1024 == 0) {
                Timing.check(set(0, "String", "StandIn.ClearLog", text("")), "ClearLog");
            }
        });
        // The same property as through the queue: what the engine and the bridge cost without it.
        byte[] megabyte = new byte[1 << 20];
        java.util.Arrays.fill(megabyte, (byte) 0x42);
        Timing.Kind setLarge = new Timing.Kind("inprocess.set1MiB", Math.max(operations / 200, 10), () -> {
            Timing.check(set(handle, "ByteArray", "Data", megabyte), "setByteArrayProperty");
        });
        // Refused by the dispatcher (a handle that is not live): the bridge's share alone.
        Timing.Kind refusedLarge = new Timing.Kind("inprocess.refused1MiB", Math.max(operations / 200, 10), () -> {
            Timing.check(!set(Timing.NOT_LIVE, "ByteArray", "Data", megabyte), "refused setByteArrayProperty");
        });
        List<Timing.Kind> kinds = List.of(small, select, callback, setLarge, refusedLarge);
        Timing.measure(runs, kinds);
        for (Timing.Kind kind : kinds) {
            System.out.printf("figure %s %.1f%n", kind.name, kind.median());
        }
    }
}
