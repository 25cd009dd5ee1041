package com.zub.kelvu.jobs;

import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.LongSupplier;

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
        /** Processor time per operation of the measuring thread and of the serving processes. */
        final List<Double> cpuPerOperation = new ArrayList<>();
        final List<Double> serverCpuPerOperation = new ArrayList<>();

        Kind(String name, int operations, Runnable operation) {
            this.name = name;
            this.operations = operations;
            this.operation = operation;
        }

        double median() {
            return median(perOperation);
        }

        double cpuMedian() {
            return median(cpuPerOperation);
        }

        double serverCpuMedian() {
            return median(serverCpuPerOperation);
        }

        private static double median(List<Double> values) {
            double[] sorted = values.stream().mapToDouble(Double::doubleValue).toArray();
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
        measure(runs, kinds, () -> 0);
    }

    /** As measure, with `serverCpu` the processor time used so far by the serving processes. */
    static void measure(int runs, List<Kind> kinds, LongSupplier serverCpu) {
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        for (int run = -1; run < runs; ++run) {
            for (Kind kind : kinds) {
                long server = serverCpu.getAsLong();
                long cpu = threads.getCurrentThreadCpuTime();
                long start = System.nanoTime();
                for (int i = 0; i < kind.operations; ++i) {
                    kind.operation.run();
                }
                double time = (double) (System.nanoTime() - start) / kind.operations;
                if (run >= 0) {
                    kind.perOperation.add(time);
                    kind.cpuPerOperation.add((double) (threads.getCurrentThreadCpuTime() - cpu) / kind.operations);
                    kind.serverCpuPerOperation.add((double) (serverCpu.getAsLong() - server) / kind.operations);
                }
            }
        }
    }

    /**
     * Processor time in nanoseconds that all threads of process `pid` have used so far, from the
     * scheduler's own account (/proc/PID/task/TID/schedstat).
     */
    static long processCpu(long pid) {
        long total = 0;
        try (DirectoryStream<Path> tasks = Files.newDirectoryStream(Paths.get("/proc", Long.toString(pid), "task"))) {
            for (Path task : tasks) {
                try {
                    total += Long.parseLong(Files.readString(task.resolve("schedstat")).split(" ")[0]);
                } catch (IOException ended) {
                    // A thread that ended meanwhile.
                }
            }
        } catch (IOException e) {
            throw new IllegalStateException("the processor time of process " + pid, e);
        }
        return total;
    }

    /** Ends the benchmark when a job it measures fails: its figure would mean nothing. */
    static void check(boolean condition, String what) {
        if (!condition) {
            throw new IllegalStateException(what + " failed");
        }
    }
}
