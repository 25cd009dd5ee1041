package com.zub.kelvu.jobs;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Median nanoseconds per operation of several kinds, measured in turn run after run, so that a
 * change of the machine's load between runs touches all kinds alike. The first run warms up (the
 * compiler, the caches, the host's workers) and is not counted.
 */
final class Timing {
    /** One kind of operation and how often a run repeats it. */
    static final class Kind {
        final String name;
        final int operations;
        final Runnable operation;
        final List<Double> perOperation = new ArrayList<>();

        Kind(String name, int operations, Runnable operation) {
            this.name = name;
            this.operations = operations;
            this.operation = operation;
        }

        double median() {
            double[] sorted = perOperation.stream().mapToDouble(Double::doubleValue).toArray();
            Arrays.sort(sorted);
            return sorted[sorted.length / 2];
        }
    }

    /** Makes the print stand-in call back once from every print of a handle with the callback. */
    static final String FIELD_SCRIPT = "ZubPrJobPrint;FieldAnalyzeCallback;values=7;text=Feldinhalt";

    /** A handle that no host and no bridge gave out: jobs on it are refused before any engine. */
    static final long NOT_LIVE = 0x7FFFFFF0L;

    private Timing() {}

    static void measure(int runs, List<Kind> kinds) {
        for (int run = -1; run < runs; ++run) {
            for (Kind kind : kinds) {
                long start = System.nanoTime();
                for (int i = 0; i < kind.operations; ++i) {
                    kind.operation.run();
                }
                double time = (double) (System.nanoTime() - start) / kind.operations;
                if (run >= 0) {
                    kind.perOperation.add(time);
                }
            }
        }
    }

    /** Ends the benchmark when a job it measures fails: its figure would mean nothing. */
    static void check(boolean condition, String what) {
        if (!condition) {
            throw new IllegalStateException(what + " failed");
        }
    }
}
