package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.text;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The main road's benchmark, in one run: a small job (an int property of the print stand-in) and a
 * job with one callback from Java, in process through JKelvu (in a second VM) and out of process
 * through jkelvu-ipc and the job host; set against the floor of a POSIX semaphore round trip between
 * two processes, the transport's own polling semaphores and a Unix domain socket round trip (all from
 * queue_bench, run now), and a 1 MiB
 * byte-array property through a queue of 64 KiB messages against memcpy. Prints the figures and
 * their ratios.
 *
 *   RoadBench [runs] [small jobs per run] [client CPU] [host CPU]
 *
 * Runs in the build's bin directory; -Dkelvu.bench.inprocess names the in-process harness's jar.
 * With the two CPU numbers, the second VM and queue_bench's client run on the first, every job
 * host and queue_bench's servers on the second (this VM is pinned by its caller): where the
 * scheduler puts two processes moves a round trip by a factor of two on its own.
 */
public final class RoadBench {
    private static final Path BIN = Paths.get(System.getProperty("user.dir")).toAbsolutePath();
    private static final int MESSAGE_SIZE = 4096;
    private static final int LARGE_MESSAGE_SIZE = 65536;
    private static final int MIB = RoadJobs.MIB;

    private final Map<String, Double> figures = new HashMap<>();
    private final List<String> onClientCpu;
    private final List<String> onHostCpu;
    private final List<String> cpuArguments;

    private RoadBench(String clientCpu, String hostCpu) {
        boolean pinned = clientCpu != null;
        onClientCpu = pinned ? List.of("taskset", "-c", clientCpu) : List.of();
        onHostCpu = pinned ? List.of("taskset", "-c", hostCpu) : List.of();
        cpuArguments = pinned ? List.of(clientCpu, hostCpu) : List.of();
    }

    private static List<String> concat(List<String> first, List<String> second) {
        List<String> all = new ArrayList<>(first);
        all.addAll(second);
        return all;
    }

    /** Runs a program, echoes its output and keeps it. */
    private static List<String> run(List<String> command) throws IOException, InterruptedException {
        ProcessBuilder builder = new ProcessBuilder(command).directory(BIN.toFile());
        builder.redirectError(ProcessBuilder.Redirect.INHERIT);
        Process process = builder.start();
        List<String> lines = new ArrayList<>();
        try (BufferedReader out = new BufferedReader(
                new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line = out.readLine(); line != null; line = out.readLine()) {
                lines.add(line);
            }
        }
        Timing.check(process.waitFor() == 0, String.join(" ", command));
        return lines;
    }

    /** The number that follows the label on the first line that has it. */
    private static double find(List<String> lines, String label, String unit) {
        return find(lines, Pattern.compile(Pattern.quote(label) + "\\s+([0-9.]+) " + Pattern.quote(unit)), label);
    }

    /** The number that follows `word` on the first line that has the label. */
    private static double find(List<String> lines, String label, String word, String unit) {
        return find(lines, Pattern.compile(Pattern.quote(label) + ".*" + Pattern.quote(word) + "\\s+([0-9.]+) "
                + Pattern.quote(unit)), label);
    }

    private static double find(List<String> lines, Pattern pattern, String label) {
        for (String line : lines) {
            Matcher matcher = pattern.matcher(line);
            if (matcher.find()) {
                return Double.parseDouble(matcher.group(1));
            }
        }
        throw new IllegalStateException("queue_bench printed no \"" + label + "\"");
    }

    private void measureTransport(int runs) throws IOException, InterruptedException {
        System.out.println("== queue_bench: the floor, the queue alone, the socket, memcpy ==");
        List<String> lines = run(concat(
                List.of(BIN.resolve("queue_bench").toString(), "20000", Integer.toString(runs), "64"), cpuArguments));
        lines.forEach(line -> System.out.println("  " + line));
        figures.put("floor", find(lines, "POSIX semaphore pair (floor)", "us") * 1000);
        figures.put("polling", find(lines, "polling semaphore pair", "us") * 1000);
        figures.put("socket", find(lines, "Unix domain socket", "us") * 1000);
        figures.put("queue", find(lines, "message queue", "us") * 1000);
        for (String work : List.of("10", "50")) {
            String label = "server works " + work + " us";
            figures.put("work" + work, find(lines, label, "us") * 1000);
            figures.put("work" + work + ".cpu", find(lines, label, "client", "us") * 1000);
        }
        figures.put("hostSweep", find(lines, Pattern.compile("job host sweep, worst: ([0-9.]+)"), "job host sweep"));
        figures.put("queueSweep", find(lines, Pattern.compile("queue sweep, worst: ([0-9.]+)"), "queue sweep"));
        figures.put("idleHost", find(lines, "processor time over 5 s", "ms") * 1e6);
        figures.put("memcpy", find(lines, "memcpy of 1 MiB", "MiB/s"));
        figures.put("frame64", find(lines, "frame, window 64 KiB", "MiB/s"));
        figures.put("nativeSet1MiB", find(lines, "set through the job host", "ms") * 1e6);
    }

    private void measureInProcess(int runs, int operations) throws IOException, InterruptedException {
        String jar = System.getProperty("kelvu.bench.inprocess");
        List<String> lines = run(concat(onClientCpu, List.of(
                new File(System.getProperty("java.home"), "bin/java").toString(),
                "-Djava.library.path=" + System.getProperty("kelvu.bench.inprocess.path"),
                "-cp", jar,
                "com.zub.kelvu.jobs.InProcessBench", Integer.toString(runs), Integer.toString(operations))));
        for (String line : lines) {
            String[] words = line.split(" ");
            if (words.length == 3 && words[0].equals("figure")) {
                figures.put(words[1], Double.parseDouble(words[2]));
            } else if (words.length == 3 && words[0].equals("cpu")) {
                figures.put(words[1] + ".cpu", Double.parseDouble(words[2]));
            }
        }
    }

    private Process startHost(long queue, int messageSize, Path logDirectory) throws IOException {
        ProcessBuilder builder = new ProcessBuilder(concat(onHostCpu, List.of(BIN.resolve("jobhost").toString(),
                NembraStub.getMqName(queue), "2", Integer.toString(messageSize), "0", logDirectory + File.separator)));
        builder.redirectErrorStream(true);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        return builder.start();
    }

    private void measureOutOfProcess(int runs, int operations) throws IOException {
        // Without the logging library in it, neither side logs.
        Path logDirectory = Files.createTempDirectory("kelvu-bench-");
        logDirectory.toFile().deleteOnExit();
        long queue = NembraStub.createIpcMessageQueue(1, 4, MESSAGE_SIZE, 64, logDirectory + File.separator);
        long large = NembraStub.createIpcMessageQueue(1, 4, LARGE_MESSAGE_SIZE, 32, logDirectory + File.separator);
        Timing.check(queue != 0 && large != 0, "createIpcMessageQueue");
        long[] hosts = {startHost(queue, MESSAGE_SIZE, logDirectory).pid(),
                startHost(large, LARGE_MESSAGE_SIZE, logDirectory).pid()};

        RoadJobs.Road road = cells -> NembraStub.execute(queue, cells, null);
        RoadJobs.Road largeRoad = cells -> NembraStub.execute(large, cells, null);
        int[] callbacks = {0};
        long handle = RoadJobs.callbackHandle(road, callbacks);
        long largeHandle = RoadJobs.newHandle(largeRoad);
        byte[] megabyte = RoadJobs.megabyte();
        Timing.check(RoadJobs.set(largeRoad, largeHandle, "ByteArray", "Data", megabyte), "set Data");
        // The engine does not tell a byte array's length: the reply carries the read buffer whole.
        byte[][] probe = job("getByteArrayProperty", largeHandle, "format", text("Data"), new byte[0]);
        Timing.check(largeRoad.execute(probe) && probe[4].length >= MIB, "getByteArrayProperty");
        int readLength = probe[4].length;
        figures.put("getLength", (double) readLength);

        List<Timing.Kind> kinds = new ArrayList<>(
                RoadJobs.kinds("queue", operations, road, handle, callbacks, largeRoad, largeHandle, megabyte));
        kinds.add(new Timing.Kind("queue.get1MiB", Math.max(operations / 200, 10), () -> {
            byte[][] cells = job("getByteArrayProperty", largeHandle, "format", text("Data"), new byte[0]);
            Timing.check(largeRoad.execute(cells) && cells[4].length == readLength, "getByteArrayProperty");
        }));
        Timing.measure(runs, kinds, () -> Timing.processCpu(hosts[0]) + Timing.processCpu(hosts[1]));
        for (Timing.Kind kind : kinds) {
            figures.put(kind.name, kind.median());
            figures.put(kind.name + ".cpu", kind.cpuMedian());
            figures.put(kind.name + ".hostCpu", kind.serverCpuMedian());
        }
        NembraStub.setCallbackHandler(null);
    }

    /** The machine's processors (not only those this VM may use) and their model. */
    private static String machine() throws IOException {
        int processors = 0;
        String model = "unknown";
        for (String line : Files.readAllLines(Paths.get("/proc/cpuinfo"))) {
            if (line.startsWith("processor")) {
                ++processors;
            } else if (line.startsWith("model name")) {
                model = line.substring(line.indexOf(':') + 1).trim();
            }
        }
        return processors + " processors, " + model;
    }

    private static String verdict(boolean met) {
        return met ? "met" : "MISSED";
    }

    private void report(int runs, int operations) throws IOException {
        double floor = figures.get("floor");
        double socket = figures.get("socket");
        double memcpy = figures.get("memcpy");
        double small = figures.get("queue.small");
        // Running a function takes its selection: the job with the callback is the pair less the
        // selection alone.
        double callback = figures.get("queue.selectAndRun") - figures.get("queue.select");
        double inProcessCallback = figures.get("inprocess.selectAndRun") - figures.get("inprocess.select");
        double set = figures.get("queue.set1MiB");
        double get = figures.get("queue.get1MiB");
        // Megabytes through the queue: a set's request and reply both carry the value, a get's reply.
        double setBandwidth = 2e9 / set;
        double getLength = figures.get("getLength");
        double getBandwidth = getLength / MIB * 1e9 / get;
        System.out.println();
        System.out.printf("== The main road (%s; median of %d runs of %d small jobs%s) ==%n", machine(), runs,
                operations,
                cpuArguments.isEmpty() ? "" : "; client on CPU " + cpuArguments.get(0) + ", hosts on CPU "
                        + cpuArguments.get(1));
        double polling = figures.get("polling");
        System.out.printf("  %-44s %10.2f us%n", "floor: POSIX semaphore round trip, shared memory", floor / 1000);
        System.out.printf("  %-44s %10.2f us  %6.2f x floor%n", "the transport's polling semaphores, round trip",
                polling / 1000, polling / floor);
        System.out.printf("  %-44s %10.2f us  %6.2f x floor%n", "Unix domain socket round trip", socket / 1000,
                socket / floor);
        double queueTrip = figures.get("queue");
        System.out.printf("  %-44s %10.2f us  %6.2f x polling pair%n", "MessageQueue round trip", queueTrip / 1000,
                queueTrip / polling);
        double bare = figures.get("inprocess.bare");
        double inProcessSmall = figures.get("inprocess.small");
        System.out.printf("  %-44s %10.2f us  cpu %6.2f us%n", "bare JNI call (a native that does nothing)",
                bare / 1000, figures.get("inprocess.bare.cpu") / 1000);
        System.out.printf("  %-44s %10.2f us  cpu %6.2f us  %5.2f us above the bare call%n", "in process, small job",
                inProcessSmall / 1000, figures.get("inprocess.small.cpu") / 1000, (inProcessSmall - bare) / 1000);
        System.out.printf("  %-44s %10.2f us%n", "in process, job with one callback", inProcessCallback / 1000);
        System.out.printf("  %-44s %10.2f us  %6.2f x floor  %5.2f x socket  %5.1f x polling  %5.2f x in process%n",
                "out of process, small job", small / 1000, small / floor, small / socket, small / polling,
                small / inProcessSmall);
        System.out.printf("  %-44s %10.2f us  host %6.2f us  (per job)%n", "  processor time: client thread",
                figures.get("queue.small.cpu") / 1000, figures.get("queue.small.hostCpu") / 1000);
        for (String work : List.of("10", "50")) {
            double wall = figures.get("work" + work);
            double cpu = figures.get("work" + work + ".cpu");
            System.out.printf("  %-44s %10.2f us  cpu %6.2f us  %3.0f %% of the wait%n",
                    "queue round trip, server works " + work + " us", wall / 1000, cpu / 1000, 100 * cpu / wall);
        }
        double idle = figures.get("idleHost");
        System.out.printf("  %-44s %10.2f ms  %5.2f %% of a processor%n", "idle job host, processor time over 5 s",
                idle / 1e6, 100 * idle / 5e9);
        System.out.printf("  %-44s %10.2f us  %6.2f x floor  %5.2f x small job%n",
                "out of process, job with one callback", callback / 1000, callback / floor, callback / small);
        System.out.printf("  %-44s %10.1f MiB/s  %5.2f x memcpy%n", "1 MiB byte array set (2 MiB moved), 64 KiB",
                setBandwidth, setBandwidth / memcpy);
        System.out.printf("  %-44s %10.1f MiB/s  %5.2f x memcpy%n",
                String.format("1 MiB byte array get (%.0f KiB moved), 64 KiB", getLength / 1024), getBandwidth,
                getBandwidth / memcpy);
        // What the queue adds to the same set in process (the engine's and the bridge's share).
        double queueShare = 2e9 / (set - figures.get("inprocess.set1MiB"));
        double refused = figures.get("queue.refused1MiB");
        double refusedBandwidth = 2e9 / refused;
        System.out.printf("  %-44s %10.2f ms%n", "in process, 1 MiB byte array set",
                figures.get("inprocess.set1MiB") / 1e6);
        System.out.printf("  %-44s %10.2f ms%n", "out of process, 1 MiB byte array set", set / 1e6);
        System.out.printf("  %-44s %10.1f MiB/s  %5.2f x memcpy%n", "the queue's share of the set (2 MiB moved)",
                queueShare, queueShare / memcpy);
        System.out.printf("  %-44s %10.2f ms%n", "in process, the set refused (no engine)",
                figures.get("inprocess.refused1MiB") / 1e6);
        System.out.printf("  %-44s %10.2f ms  %8.1f MiB/s  %5.2f x memcpy%n",
                "out of process, the set refused (2 MiB moved)", refused / 1e6, refusedBandwidth,
                refusedBandwidth / memcpy);
        double nativeSet = figures.get("nativeSet1MiB");
        double nativeBandwidth = 2e9 / nativeSet;
        System.out.printf("  %-44s %10.2f ms  %8.1f MiB/s  %5.2f x memcpy%n",
                "the set from a native client (queue_bench)", nativeSet / 1e6, nativeBandwidth,
                nativeBandwidth / memcpy);
        System.out.printf("  %-44s %10.1f MiB/s  %5.2f x memcpy%n", "1 MiB frame alone (queue_bench), 64 KiB",
                figures.get("frame64"), figures.get("frame64") / memcpy);
        System.out.printf("  %-44s %10.1f MiB/s%n", "memcpy of 1 MiB", memcpy);
        System.out.println();
        System.out.println("Targets:");
        System.out.printf("  out-of-process small job <= 2.5 x floor:     %5.2f  %s%n", small / floor,
                verdict(small <= 2.5 * floor));
        System.out.printf("  out-of-process small job < socket:           %5.2f  %s%n", small / socket,
                verdict(small < socket));
        System.out.printf("  a callback adds <= 1 round trip (small job): %5.2f  %s%n", (callback - small) / small,
                verdict(callback - small <= small));
        System.out.printf("  1 MiB property >= 1/3 of memcpy (set):       %5.2f  %s%n", setBandwidth / memcpy,
                verdict(3 * setBandwidth >= memcpy));
        System.out.printf("  the same without the engine (refused set):   %5.2f  %s%n", refusedBandwidth / memcpy,
                verdict(3 * refusedBandwidth >= memcpy));
        System.out.printf("  the set from a native client:                %5.2f  %s%n", nativeBandwidth / memcpy,
                verdict(3 * nativeBandwidth >= memcpy));
        System.out.printf("  MessageQueue round trip <= 3 x polling pair: %5.2f  %s%n", queueTrip / polling,
                verdict(queueTrip <= 3 * polling));
        System.out.printf("  out of process small job <= 2 x in process:  %5.2f  %s%n", small / inProcessSmall,
                verdict(small <= 2 * inProcessSmall));
        System.out.printf("  in process small job <= bare call + 1 us:    %5.2f  %s%n", (inProcessSmall - bare) / 1000,
                verdict(inProcessSmall - bare <= 1000));
        double frame = figures.get("frame64") / memcpy;
        System.out.printf("  1 MiB frame, 64 KiB windows >= 0.5 x memcpy: %5.2f  %s%n", frame, verdict(frame >= 0.5));
        System.out.printf("  native 1 MiB set >= 0.4 x memcpy:            %5.2f  %s%n", nativeBandwidth / memcpy,
                verdict(nativeBandwidth >= 0.4 * memcpy));
        double waiting = figures.get("work50.cpu") / figures.get("work50");
        System.out.printf("  waiting on 50 us of work: cpu <= 1/2 wait:   %5.2f  %s%n", waiting, verdict(waiting <= 0.5));
        // A wait that falls asleep where it polled adds its wake-up to every job of that length or longer.
        for (String sweep : List.of("hostSweep", "queueSweep")) {
            double worst = figures.get(sweep);
            System.out.printf("  %s: latency <= 1.5 x (work + job of no work): %5.2f  %s%n",
                    sweep.equals("hostSweep") ? "jobs of 0-200 us, job host" : "jobs of 0-200 us, bare queue", worst,
                    verdict(worst <= 1.5));
        }
        System.out.printf("  idle job host < 1 %% of a processor:          %5.2f  %s%n", 100 * idle / 5e9,
                verdict(idle < 0.01 * 5e9));
    }

    public static void main(String[] arguments) throws Exception {
        int runs = arguments.length > 0 ? Integer.parseInt(arguments[0]) : 7;
        int operations = arguments.length > 1 ? Integer.parseInt(arguments[1]) : 20000;
        Timing.check(runs > 0 && operations > 0 && arguments.length != 3,
                "usage: RoadBench [runs] [small jobs per run] [client CPU] [host CPU]");
        RoadBench bench = arguments.length > 3 ? new RoadBench(arguments[2], arguments[3]) : new RoadBench(null, null);
        bench.measureTransport(runs);
        bench.measureInProcess(runs, operations);
        bench.measureOutOfProcess(runs, operations);
        bench.report(runs, operations);
    }
}
