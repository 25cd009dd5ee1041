package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.text;

import java.util.ArrayList;
import java.util.List;

/**
 * The jobs of the road benchmark in process, through JKelvu, in a VM of their own (both bridges
 * implement the natives of one Java class), beside a bare call of a native method that does
 * nothing, with the same cells. Prints "figure NAME NANOSECONDS" and "cpu NAME NANOSECONDS" (the
 * processor time per operation) lines for RoadBench.
 *
 *   InProcessBench RUNS OPERATIONS
 */
public final class InProcessBench {
    private InProcessBench() {}

    public static void main(String[] arguments) {
        int runs = Integer.parseInt(arguments[0]);
        int operations = Integer.parseInt(arguments[1]);
        RoadJobs.Road road = cells -> NembraStub.execute(cells, null);
        int[] callbacks = {0};
        long handle = RoadJobs.callbackHandle(road, callbacks);
        // The same property as through the queue: what the engine and the bridge cost without it.
        List<Timing.Kind> kinds = new ArrayList<>(RoadJobs.kinds("inprocess", operations, road, handle, callbacks,
                road, handle, RoadJobs.megabyte()));
        kinds.add(new Timing.Kind("inprocess.bare", operations, () -> {
            byte[][] cells = job("getIntProperty", handle, "format", text("ParentHwnd"), new byte[0]);
            Timing.check(BareCall.execute(cells, null), "the bare call");
        }));
        Timing.measure(runs, kinds);
        for (Timing.Kind kind : kinds) {
            System.out.printf("figure %s %.1f%n", kind.name, kind.median());
            System.out.printf("cpu %s %.1f%n", kind.name, kind.cpuMedian());
        }
    }
}
