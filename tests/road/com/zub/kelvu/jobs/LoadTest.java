package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.Test;

/**
 * Many Java threads through one job host: every reply belongs to its own request, none is lost or
 * comes twice, and the host's memory does not grow with the number of jobs.
 */
public class LoadTest {
    private static final int THREADS = 32;
    private static final int WORKERS = 8;
    private static final int WARM_UP_JOBS = 250;
    // With the warm-up, 2,000 jobs per thread.
    private static final int JOBS = 1750;
    private static final int MESSAGE_SIZE = 4096;
    /** Growth of the host's resident memory from the warm-up to the end that is not a leak. */
    private static final long TOLERANCE_KIB = 4096;

    private static final ThreadLocal<Client> current = new ThreadLocal<>();

    /** One Java thread's handle and what it saw. */
    private static final class Client {
        final int number;
        long handle;
        int jobs;
        int callbacks;
        String stray;

        Client(int number) {
            this.number = number;
        }
    }

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    /** Every callback must be the one of the job that the calling thread runs. */
    private static boolean onCallback(byte[][] cells) {
        Client client = current.get();
        if (client == null) {
            return true;
        }
        if (cells.length != 7 || readLong(cells[1]) != client.handle || !"FormatOnField".equals(readText(cells[2]))
                || readLong(cells[5]) != 7 || !"Feldinhalt".equals(readText(cells[6]))) {
            client.stray = "client " + client.number + " got a callback of another job";
        }
        ++client.callbacks;
        return true;
    }

    /**
     * One job: a text property (even jobs) or an int property (odd jobs) written and read back, a
     * function called by name that answers a value, and a function called by name that calls back
     * once.
     */
    private static void runJob(long queue, Client client, int index) {
        String title = "Client " + client.number + " job " + index;
        if (index % 2 == 0) {
            byte[][] written = job("setStringProperty", client.handle, "format", text("Title"), text(title));
            check(NembraStub.execute(queue, written, null), "set Title");
            check(title.equals(readText(written[4])), "the set job's own cells came back");
            byte[] read = Road.get(queue, client.handle, "String", "Title");
            check(read != null && title.equals(readText(read)), "the title of " + title);
        } else {
            int number = client.number * 100000 + index;
            check(Road.set(queue, client.handle, "Int", "ParentHwnd", intCell(number)), "set ParentHwnd");
            byte[] hwnd = Road.get(queue, client.handle, "Int", "ParentHwnd");
            check(hwnd != null && readLong(hwnd) == number, "ParentHwnd of " + title);
        }

        check(Road.set(queue, client.handle, "String", "CWRFunction", text("CWRPrintGetVersion")), "choose version");
        byte[] version = Road.get(queue, client.handle, "Int", "CWRExecute");
        check(version != null && readLong(version) == 0x01020003, "version of " + title);

        int before = client.callbacks;
        check(Road.set(queue, client.handle, "String", "CWRFunction", text("CWRPrint")), "choose print");
        check(NembraStub.execute(queue, Road.runJob(client.handle), null), "print of " + title);
        check(client.callbacks == before + 1, "one callback for " + title);
        check(client.stray == null, String.valueOf(client.stray));
        ++client.jobs;
        // The stand-in's call log grows with every call; the host's memory must not.
        if (client.number == 0 && index % 32 == 0) {
            check(Road.set(queue, 0, "String", "StandIn.ClearLog", text("")), "clear the call log");
        }
    }

    private static void runAll(ExecutorService threads, long queue, List<Client> clients, int from, int to)
            throws Exception {
        List<Future<Void>> running = new ArrayList<>();
        for (Client client : clients) {
            running.add(threads.submit(() -> {
                current.set(client);
                if (client.handle == 0) {
                    client.handle = Road.newHandle(queue);
                    check(Road.set(queue, client.handle, "String", "ActivateCallback", text("FieldCallback")),
                            "activate the callback");
                }
                for (int index = from; index < to; ++index) {
                    runJob(queue, client, index);
                }
                return null;
            }));
        }
        for (Future<Void> job : running) {
            job.get(100, TimeUnit.SECONDS);
        }
    }

    @Test
    public void manyThreadsThroughOneHostWithEightWorkers() throws Exception {
        Path logDirectory = Road.quietDirectory();
        long queue = Road.createQueue(THREADS, MESSAGE_SIZE, logDirectory);
        Process host = Road.startHost(queue, WORKERS, MESSAGE_SIZE, logDirectory);
        ExecutorService threads = Executors.newFixedThreadPool(THREADS);
        try {
            assertTrue(Road.set(queue, 0, "String", "StandIn.Script", text(Road.FIELD_SCRIPT)));
            NembraStub.setCallbackHandler(LoadTest::onCallback);
            List<Client> clients = new ArrayList<>();
            for (int number = 0; number < THREADS; ++number) {
                clients.add(new Client(number));
            }

            long start = System.nanoTime();
            runAll(threads, queue, clients, 0, WARM_UP_JOBS);
            long warm = Road.residentKiB(host.pid());
            runAll(threads, queue, clients, WARM_UP_JOBS, WARM_UP_JOBS + JOBS);
            long end = Road.residentKiB(host.pid());
            System.out.printf("%d threads x %d jobs in %.1f s; host resident %d KiB after the warm-up, %d KiB at the end%n",
                    THREADS, WARM_UP_JOBS + JOBS, (System.nanoTime() - start) / 1e9, warm, end);

            for (Client client : clients) {
                assertEquals(WARM_UP_JOBS + JOBS, client.jobs);
                assertEquals(WARM_UP_JOBS + JOBS, client.callbacks);
            }
            assertTrue("host grew from " + warm + " KiB to " + end + " KiB", end - warm <= TOLERANCE_KIB);
            // Nothing stray is left in the queue: the next job gets its own reply.
            byte[] hwnd = Road.get(queue, clients.get(0).handle, "Int", "ParentHwnd");
            assertEquals(WARM_UP_JOBS + JOBS - 1, readLong(hwnd));
            assertTrue(host.isAlive());
        } finally {
            NembraStub.setCallbackHandler(null);
            threads.shutdownNow();
        }
    }
}
