package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.After;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/** Jobs over the queue into a real job host and the print stand-in engine inside it. */
public class QueueTest {
    private static final String FIELD_SCRIPT = "ZubPrJobPrint;FieldAnalyzeCallback;values=7;text=Feldinhalt";
    private static final String REC_SCRIPT = "ZubPrJobPrint;FormularCallback;values=4;text=Alt;capacity=32";

    private static Path logDirectory;
    /** Served for the whole class by a host with three workers. */
    private static long queue;

    private static final ExecutorService threads = Executors.newCachedThreadPool(runnable -> {
        Thread thread = new Thread(runnable);
        thread.setDaemon(true);
        return thread;
    });

    @BeforeClass
    public static void startHost() throws Exception {
        logDirectory = JobHost.loggingDirectory();
        queue = create(4);
        JobHost.start(NembraStub.getMqName(queue), 3, logDirectory);
        // The engine in the host fires these when a job of a handle with the callback prints.
        assertTrue(set(queue, 0, "String", "StandIn.Script", text(FIELD_SCRIPT)));
        assertTrue(set(queue, 0, "String", "StandIn.Script", text(REC_SCRIPT)));
    }

    @AfterClass
    public static void stopThreads() {
        threads.shutdownNow();
    }

    @After
    public void forgetHandler() {
        NembraStub.setCallbackHandler(null);
    }

    private static long create(int maxConcurrent) {
        long created = NembraStub.createIpcMessageQueue(1, maxConcurrent, JobHost.MESSAGE_SIZE, 64, logDirectory + "/");
        assertNotEquals(0, created);
        assertNotEquals("", NembraStub.getMqName(created));
        return created;
    }

    private static long newHandle(long on) {
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        assertTrue("getNewHandle", NembraStub.execute(on, cells, null));
        return readLong(cells[3]);
    }

    private static void release(long on, long handle) {
        assertTrue(NembraStub.execute(on, job("releaseHandle", handle, "format"), null));
    }

    private static boolean set(long on, long handle, String type, String name, byte[] value) {
        return NembraStub.execute(on, job("set" + type + "Property", handle, "format", text(name), value), null);
    }

    private static byte[] get(long on, long handle, String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, "format", text(name), new byte[0]);
        assertTrue("get" + type + "Property " + name, NembraStub.execute(on, cells, null));
        return cells[4];
    }

    /** Selects a function by name and runs it; the job's result. */
    private static boolean call(long on, long handle, String function) {
        assertTrue(set(on, handle, "String", "CWRFunction", text(function)));
        return set(on, handle, "Long", "CWRExecute", longCell(0));
    }

    /** What the engine in the host saw since the last call. */
    private static String engineLog() {
        String log = readText(get(queue, 0, "String", "StandIn.CallLog"));
        assertTrue(set(queue, 0, "String", "StandIn.ClearLog", text("")));
        return log;
    }

    private static long count(List<String> lines, String line) {
        return lines.stream().filter(line::equals).count();
    }

    @Test
    public void refusedWithoutEnableOrLibPath() {
        assertEquals(0, NembraStub.createIpcMessageQueue(0, 4, JobHost.MESSAGE_SIZE, 64, logDirectory + "/"));
        assertEquals(0, NembraStub.createIpcMessageQueue(1, 4, JobHost.MESSAGE_SIZE, 64, null));
    }

    @Test
    public void typedPropertiesTravelToTheEngineAndBack() {
        long handle = newHandle(queue);
        assertTrue(set(queue, handle, "String", "Title", text("Rechnung")));
        assertEquals("Rechnung", readText(get(queue, handle, "String", "Title")));

        // The engine keeps this one as a number.
        assertTrue(set(queue, handle, "Int", "ParentHwnd", intCell(3)));
        assertEquals(3, readLong(get(queue, handle, "Int", "ParentHwnd")));
        assertTrue(set(queue, handle, "Long", "ParentHwnd", longCell(-5)));
        assertEquals(-5, readLong(get(queue, handle, "Long", "ParentHwnd")));

        byte[][] missing = job("getIntProperty", handle, "format", text("NoSuchProperty"), new byte[0]);
        assertFalse(NembraStub.execute(queue, missing, null));

        // A null element travels as an empty cell and comes back as an empty array.
        byte[][] cells = job("setStringProperty", handle, "format", text("Title"), null);
        assertTrue(NembraStub.execute(queue, cells, null));
        assertNotNull(cells[4]);
        assertEquals(0, cells[4].length);
        assertEquals("", readText(get(queue, handle, "String", "Title")));
        release(queue, handle);
    }

    @Test
    public void jobsOfEverySizeComeBackWhole() {
        // Sizes about the bridge's thresholds for holding references: under
        // -Xcheck:jni any local reference beyond the room the bridge asked
        // for fails the test.
        for (int size : new int[] {1, 16, 17, 32, 33, 64}) {
            byte[][] cells = new byte[size][];
            cells[0] = text("noSuchJob");
            for (int i = 1; i < size; ++i) {
                cells[i] = longCell(i);
            }
            assertFalse(NembraStub.execute(queue, cells, null));
            for (int i = 1; i < size; ++i) {
                assertEquals("size " + size, i, readLong(cells[i]));
            }
        }
    }

    @Test
    public void functionCalledByName() {
        long handle = newHandle(queue);
        assertTrue(set(queue, handle, "String", "CWRFunction", text("CWRPrintGetVersion")));
        assertEquals(0x01020003, readLong(get(queue, handle, "Int", "CWRExecute")));
        assertTrue(call(queue, handle, "CWRPrint"));
        release(queue, handle);
    }

    @Test
    public void callbackReachesJavaOnTheCallingThread() {
        long handle = newHandle(queue);
        assertTrue(set(queue, handle, "String", "ActivateCallback", text("FieldCallback")));
        List<byte[][]> seen = new ArrayList<>();
        List<Thread> on = new ArrayList<>();
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            on.add(Thread.currentThread());
            cells[4] = longCell(0);
            return true;
        });
        assertTrue(call(queue, handle, "CWRPrint"));

        assertEquals(1, seen.size());
        assertSame(Thread.currentThread(), on.get(0));
        byte[][] cells = seen.get(0);
        assertEquals(7, cells.length);
        assertArrayEquals("the whole queue handle", longCell(queue), cells[0]);
        assertEquals(handle, readLong(cells[1]));
        assertEquals("FormatOnField", readText(cells[2]));
        assertEquals("the result cell", 0, cells[4].length);
        assertEquals(7, readLong(cells[5]));
        assertEquals("Feldinhalt", readText(cells[6]));
        release(queue, handle);
    }

    /** Prints on a new handle with the callback activated and the handler given; what the engine saw. */
    private static String printWithCallback(String activate, Cells.CallbackHandler handler) {
        long handle = newHandle(queue);
        assertTrue(set(queue, handle, "String", "ActivateCallback", text(activate)));
        engineLog();
        NembraStub.setCallbackHandler(handler);
        assertTrue(call(queue, handle, "CWRPrint"));
        String log = engineLog();
        // The VM carries no exception out of the job: the next one runs.
        release(queue, handle);
        return log;
    }

    @Test
    public void changedCellsReachTheEngine() {
        String log = printWithCallback("RecCallback", cells -> {
            cells[6] = text("Neu");
            cells[7] = longCell(3);
            return true;
        });
        assertTrue(log, log.contains("callback FormularCallback -> 1 data=Neu terminated=1 length=3"));

        // A long 0 in the result cell answers the engine false.
        log = printWithCallback("RecCallback", cells -> {
            cells[4] = longCell(0);
            return true;
        });
        assertTrue(log, log.contains("callback FormularCallback -> 0 data=Alt"));
    }

    @Test
    public void callbackThatThrowsLeavesTheCellsAsTheyCame() throws Exception {
        String log = printWithCallback("FieldCallback", cells -> {
            cells[4] = longCell(0);
            throw new IllegalStateException("the client failed");
        });
        assertTrue(log, log.contains("callback FieldAnalyzeCallback -> 1"));
        // The byte E4 of Windows-1252, not the two bytes of UTF-8.
        assertTrue(JobHost.logLines(logDirectory).contains("Client DEBUG !!! native Exception w\u00e4hrend callback[][]"));
    }

    @Test
    public void twoQueuesWithTheirOwnNames() throws Exception {
        long second = create(2);
        String name = NembraStub.getMqName(second);
        assertNotEquals(queue, second);
        assertNotEquals(NembraStub.getMqName(queue), name);
        assertTrue(name, name.matches("jkelvuMQ[0-9]+" + String.format("%08X", second & 0xFFFFFFFFL)));
        JobHost.start(name, 1, logDirectory);
        long onFirst = newHandle(queue);
        long onSecond = newHandle(second);
        assertTrue(set(second, onSecond, "String", "Title", text("zweite")));
        assertTrue(set(queue, onFirst, "String", "Title", text("erste")));
        assertEquals("zweite", readText(get(second, onSecond, "String", "Title")));
        assertEquals("erste", readText(get(queue, onFirst, "String", "Title")));
        release(second, onSecond);
        release(queue, onFirst);
    }

    @Test
    public void windowHandleIsRefusedWithoutSending() throws Exception {
        long unserved = create(1);
        byte[][] cells = job("getWin32WindowHandle", 0, "format", longCell(0));
        byte[][] before = cells.clone();
        Future<Boolean> refused = threads.submit(() -> NembraStub.execute(unserved, cells, null));
        assertFalse("answered without a host", refused.get(10, TimeUnit.SECONDS));
        for (int i = 0; i < cells.length; ++i) {
            assertArrayEquals(before[i], cells[i]);
        }
        assertTrue(JobHost.logLines(logDirectory).contains("Client DEBUG can't load dll, jawt not available"));

        // Nothing waits in the queue for the host started now.
        Path hostLog = JobHost.loggingDirectory();
        JobHost.start(NembraStub.getMqName(unserved), 1, hostLog);
        release(unserved, newHandle(unserved));
        assertEquals(2, count(JobHost.logLines(hostLog), "Server INFO Received request"));
    }

    @Test
    public void resetWakesTheWaitingExecuteAndDrainsItsRequest() throws Exception {
        long unserved = create(2);
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        // Traced when a request has its channels, right before it is sent.
        String sending = "Client DEBUG executeRequest: argc = 4, type = 23232";
        long before = JobHost.logLines(logDirectory).stream().filter(l -> l.startsWith(sending)).count();
        Future<Boolean> waiting = threads.submit(() -> NembraStub.execute(unserved, cells, null));
        for (int i = 0; i < 100
                && JobHost.logLines(logDirectory).stream().filter(l -> l.startsWith(sending)).count() == before; ++i) {
            Thread.sleep(50);
        }
        Thread.sleep(300);
        assertFalse("no host answers", waiting.isDone());

        assertTrue(NembraStub.resetMq(unserved, JobHost.MESSAGE_SIZE, 0));
        assertFalse(waiting.get(10, TimeUnit.SECONDS));
        assertArrayEquals(new byte[0], cells[0]);
        assertEquals("format", readText(cells[2]));

        // The request never reaches the host started now; the queue serves on.
        Path hostLog = JobHost.loggingDirectory();
        JobHost.start(NembraStub.getMqName(unserved), 1, hostLog);
        release(unserved, newHandle(unserved));
        assertEquals(2, count(JobHost.logLines(hostLog), "Server INFO Received request"));
        List<String> lines = JobHost.logLines(logDirectory);
        assertTrue(lines.contains("Client DEBUG resetting MQ"));
        assertTrue(lines.contains("Client DEBUG Removing type 23232"));
        assertTrue(lines.contains("Client DEBUG resetting MQ done"));
    }

    @Test
    public void unknownHandlesAreRefused() {
        for (long unknown : new long[] {0, 1, queue + 1, queue ^ (1L << 40)}) {
            assertFalse(NembraStub.resetMq(unknown, JobHost.MESSAGE_SIZE, 0));
            assertEquals("", NembraStub.getMqName(unknown));
            byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
            assertFalse(NembraStub.execute(unknown, cells, null));
            assertEquals("getNewHandle", readText(cells[0]));
        }
        release(queue, newHandle(queue));
    }

    @Test
    public void jobsFromSeveralThreadsAtOnce() throws Exception {
        Map<Thread, Long> handles = new ConcurrentHashMap<>();
        // Counted per job's handle: the pool may hand one thread a second job once its first is done.
        Map<Long, Integer> callbacks = new ConcurrentHashMap<>();
        List<String> strays = new java.util.concurrent.CopyOnWriteArrayList<>();
        // What the handler throws would be swallowed by the bridge: it records instead.
        NembraStub.setCallbackHandler(cells -> {
            Long mine = handles.get(Thread.currentThread());
            if (mine == null || mine != readLong(cells[1]) || cells[0].length != 8) {
                strays.add(Thread.currentThread().getName());
            }
            callbacks.merge(readLong(cells[1]), 1, Integer::sum);
            return true;
        });
        int rounds = 5;
        List<Future<Void>> jobs = new ArrayList<>();
        for (int t = 0; t < 8; ++t) {
            String prefix = "Thread " + t;
            jobs.add(threads.submit(() -> {
                long handle = newHandle(queue);
                handles.put(Thread.currentThread(), handle);
                assertTrue(set(queue, handle, "String", "ActivateCallback", text("FieldCallback")));
                for (int i = 0; i < rounds; ++i) {
                    assertTrue(set(queue, handle, "String", "Title", text(prefix + " " + i)));
                    assertTrue(call(queue, handle, "CWRPrint"));
                    assertEquals(prefix + " " + i, readText(get(queue, handle, "String", "Title")));
                }
                assertEquals(rounds, (int) callbacks.get(handle));
                release(queue, handle);
                return null;
            }));
        }
        for (Future<Void> job : jobs) {
            job.get(60, TimeUnit.SECONDS);
        }
        assertEquals("callbacks on a thread that did not run their job", List.of(), strays);
    }

    @Test
    public void logsInTheClientCategory() throws Exception {
        long handle = newHandle(queue);
        assertTrue(set(queue, handle, "String", "ActivateCallback", text("FieldCallback")));
        NembraStub.setCallbackHandler(cells -> false);
        assertTrue(call(queue, handle, "CWRPrint"));
        release(queue, handle);
        List<String> lines = JobHost.logLines(logDirectory);
        for (String expected : new String[] {
                "Client INFO libPath = " + logDirectory + "/",
                "Client DEBUG +execute[][] (von Java)",
                "Client DEBUG -execute[][] (von Java) Result=1",
                "Client DEBUG Client side callback",
                "Client DEBUG back from Java",
                "Client DEBUG callback() failed: Java returns false"}) {
            assertTrue(expected, lines.contains(expected));
        }
        assertTrue(lines.stream().anyMatch(line -> line.startsWith("Client DEBUG calling callback(byte[][]) auf (Class=")));
    }
}
