package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.After;
import org.junit.Test;

/** The road when one of its processes dies. */
public class FaultTest {
    private static final int MESSAGE_SIZE = 4096;
    private static final int WAITING = 4;

    private final ExecutorService threads = Executors.newCachedThreadPool(runnable -> {
        Thread thread = new Thread(runnable);
        thread.setDaemon(true);
        return thread;
    });

    @After
    public void stopThreads() {
        NembraStub.setCallbackHandler(null);
        threads.shutdownNow();
    }

    private static void setUpEngine(long queue) {
        assertTrue(Road.set(queue, 0, "String", "StandIn.Script", text(Road.FIELD_SCRIPT)));
    }

    /** A new handle's text property written and read back. */
    private static void serves(long queue) {
        long handle = Road.newHandle(queue);
        assertTrue(Road.set(queue, handle, "String", "Title", text("danach")));
        assertEquals("danach", readText(Road.get(queue, handle, "String", "Title")));
    }

    @Test
    public void hostKilledWhileJobsWaitResetWakesThemAndANewHostServes() throws Exception {
        Path logDirectory = Road.quietDirectory();
        long queue = Road.createQueue(8, MESSAGE_SIZE, logDirectory);
        Process host = Road.startHost(queue, 2, MESSAGE_SIZE, logDirectory);
        setUpEngine(queue);
        long calling = Road.callbackHandle(queue);
        List<Long> handles = new ArrayList<>();
        for (int i = 0; i < WAITING; ++i) {
            handles.add(Road.newHandle(queue));
        }

        // One job stays in its callback, so that its worker holds the engine; the next job waits
        // for the engine on the second worker, the others for a worker in the queue.
        CountDownLatch inCallback = new CountDownLatch(1);
        CountDownLatch answer = new CountDownLatch(1);
        NembraStub.setCallbackHandler(cells -> {
            inCallback.countDown();
            try {
                answer.await();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            return true;
        });
        Future<Boolean> called = threads.submit(() -> NembraStub.execute(queue, Road.runJob(calling), null));
        assertTrue(inCallback.await(10, TimeUnit.SECONDS));
        List<Future<Boolean>> waiting = new ArrayList<>();
        for (long handle : handles) {
            waiting.add(threads.submit(() -> Road.set(queue, handle, "String", "Title", text("wartet"))));
        }
        Thread.sleep(300);
        for (Future<Boolean> job : waiting) {
            assertFalse(job.isDone());
        }

        host.destroyForcibly();
        assertTrue(host.waitFor(10, TimeUnit.SECONDS));
        assertEquals("SIGKILL", 128 + 9, host.exitValue());
        long reset = System.nanoTime();
        assertTrue(NembraStub.resetMq(queue, MESSAGE_SIZE, 0));
        for (Future<Boolean> job : waiting) {
            long left = TimeUnit.SECONDS.toNanos(1) - (System.nanoTime() - reset);
            assertFalse(job.get(Math.max(left, 0), TimeUnit.NANOSECONDS));
        }
        // The job in its callback answers into a queue that nobody serves; the wake-up is its reply.
        answer.countDown();
        assertFalse(called.get(10, TimeUnit.SECONDS));
        NembraStub.setCallbackHandler(null);

        Road.startHost(queue, 2, MESSAGE_SIZE, logDirectory);
        serves(queue);
        // The engine of the new host knows nothing of the old one's handles and scripts.
        setUpEngine(queue);
        int[] callbacks = {0};
        NembraStub.setCallbackHandler(cells -> ++callbacks[0] > 0);
        assertTrue(NembraStub.execute(queue, Road.runJob(Road.callbackHandle(queue)), null));
        assertEquals(1, callbacks[0]);
    }

    /** A Title of this many bytes, each byte telling the writer and the round. */
    private static byte[] title(int length, int writer, int round) {
        byte[] value = new byte[length];
        Arrays.fill(value, (byte) ('A' + (writer * 7 + round) % 26));
        return value;
    }

    /**
     * Clients whose Titles are often larger than the queue (a quarter of them 300 KiB to 1 MiB
     * through 64 blocks of 4 KiB) while their host is killed, then the reset and the new host, in
     * one order and in the other. Every job under way ends within a second of the reset, and the new
     * host serves large jobs at once, each reading back what it wrote.
     */
    @Test
    public void hostKilledWithValuesLargerThanTheQueueInFlightRecoversInEitherOrder() throws Exception {
        final int clients = 8;
        final int kills = 6;
        Path logDirectory = Road.quietDirectory();
        long queue = Road.createQueue(clients, MESSAGE_SIZE, logDirectory);
        Process host = Road.startHost(queue, 4, MESSAGE_SIZE, logDirectory);
        long slowestReset = 0;
        long slowestFirstJob = 0;
        for (int kill = 0; kill < kills; ++kill) {
            boolean resetFirst = kill % 2 == 0;
            AtomicBoolean stop = new AtomicBoolean();
            AtomicReference<String> mixed = new AtomicReference<>();
            List<Future<?>> running = new ArrayList<>();
            final int round = kill;
            for (int c = 0; c < clients; ++c) {
                final int writer = c;
                long handle = Road.newHandle(queue);
                running.add(threads.submit(() -> {
                    Random random = new Random(writer * 1000 + round);
                    while (!stop.get()) {
                        int length = random.nextInt(4) == 0 ? 300 * 1024 + random.nextInt(724 * 1024) : 100;
                        byte[] value = title(length, writer, round);
                        if (Road.set(queue, handle, "String", "Title", value)) {
                            byte[] back = Road.get(queue, handle, "String", "Title");
                            if (back != null && !Arrays.equals(back, value)) {
                                mixed.set("writer " + writer + " read " + back.length + " bytes back for " + length);
                            }
                        }
                    }
                    return null;
                }));
            }
            Thread.sleep(400);
            host.destroyForcibly();
            assertTrue(host.waitFor(10, TimeUnit.SECONDS));
            stop.set(true);
            if (!resetFirst) {
                host = Road.startHost(queue, 4, MESSAGE_SIZE, logDirectory);
            }
            long reset = System.nanoTime();
            assertTrue(NembraStub.resetMq(queue, MESSAGE_SIZE, 0));
            slowestReset = Math.max(slowestReset, System.nanoTime() - reset);
            // A job that a client began as the reset came waits for a host, as it should.
            if (resetFirst) {
                host = Road.startHost(queue, 4, MESSAGE_SIZE, logDirectory);
            }
            for (Future<?> job : running) {
                long left = TimeUnit.SECONDS.toNanos(1) - (System.nanoTime() - reset);
                job.get(Math.max(left, 0), TimeUnit.NANOSECONDS);
            }
            assertEquals(null, mixed.get());
            long first = System.nanoTime();
            long handle = Road.newHandle(queue);
            slowestFirstJob = Math.max(slowestFirstJob, System.nanoTime() - first);
            byte[] large = title(1024 * 1024, 0, kill);
            byte[][] setLarge = Cells.job("setStringProperty", handle, "format", text("Title"), large);
            assertTrue("kill " + kill + ": the large job answered false with a cell 0 of " + setLarge[0].length
                    + " bytes", NembraStub.execute(queue, setLarge, null));
            assertArrayEquals(large, Road.get(queue, handle, "String", "Title"));
        }
        System.out.printf("%d host kills with values larger than the queue in flight: slowest reset %.1f ms, "
                + "slowest first job after it %.1f ms%n", kills, slowestReset / 1e6, slowestFirstJob / 1e6);
    }

    /**
     * A client in a VM of its own: creates its queue, starts its host, says both names and stays
     * in the callback of a job for good.
     */
    public static void main(String[] arguments) throws Exception {
        Path logDirectory = Road.quietDirectory();
        long queue = Road.createQueue(2, MESSAGE_SIZE, logDirectory);
        Process host = Road.startHost(queue, 2, MESSAGE_SIZE, logDirectory);
        setUpEngine(queue);
        long handle = Road.callbackHandle(queue);
        System.out.println("directory " + logDirectory);
        System.out.println("queue " + NembraStub.getMqName(queue));
        System.out.println("host " + host.pid());
        NembraStub.setCallbackHandler(cells -> {
            System.out.println("in callback");
            System.out.flush();
            try {
                Thread.sleep(Long.MAX_VALUE);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            return true;
        });
        NembraStub.execute(queue, Road.runJob(handle), null);
        System.out.println("the job ended");
    }

    @Test
    public void clientKilledWhileTheHostRunsItsJobTheHostEndsAndRemovesTheQueue() throws Exception {
        ProcessBuilder builder = new ProcessBuilder(
                new File(System.getProperty("java.home"), "bin/java").toString(),
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", System.getProperty("java.class.path"),
                FaultTest.class.getName());
        builder.redirectError(ProcessBuilder.Redirect.INHERIT);
        Process client = builder.start();
        String queueName = null;
        long hostPid = 0;
        Path directory = null;
        try (BufferedReader out = new BufferedReader(
                new InputStreamReader(client.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line = out.readLine(); line != null && !line.equals("in callback"); line = out.readLine()) {
                if (line.startsWith("directory ")) {
                    directory = Path.of(line.substring(10));
                } else if (line.startsWith("queue ")) {
                    queueName = line.substring(6);
                } else if (line.startsWith("host ")) {
                    hostPid = Long.parseLong(line.substring(5));
                }
            }
            assertNotNull("the client said its queue", queueName);
            assertTrue("the client's job is in its callback", client.isAlive());
            assertFalse(Road.sharedObjectsNamed(queueName).isEmpty());

            client.destroyForcibly();
            assertTrue(client.waitFor(10, TimeUnit.SECONDS));
        }
        long killed = System.nanoTime();
        while (!Road.ended(hostPid) && System.nanoTime() - killed < TimeUnit.SECONDS.toNanos(10)) {
            Thread.sleep(20);
        }
        double seconds = (System.nanoTime() - killed) / 1e9;
        assertTrue("the host still runs after " + seconds + " s", Road.ended(hostPid));
        assertTrue("the host took " + seconds + " s", seconds < 3);
        assertEquals(List.of(), Road.sharedObjectsNamed(queueName));
        // The killed VM could not remove its directory.
        JobHost.removeAll(directory.toFile());
    }
}
