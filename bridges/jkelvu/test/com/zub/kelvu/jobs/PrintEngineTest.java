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
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** Jobs through the bridge into the print stand-in engine that lies beside it, and its callbacks back into Java. */
public class PrintEngineTest {
    private long handle;
    private int engineJob;
    private final List<byte[][]> seen = new ArrayList<>();

    @BeforeClass
    public static void openEngine() {
        // The bridge keeps loading engines from its own directory.
        assertTrue(NembraStub.setNativeLibPath("/nowhere/"));
        TestSupport.openPrintEngine();
    }

    @Before
    public void newHandle() {
        TestSupport.reset();
        TestSupport.declareProperty("Copies", TestSupport.STANDIN_INT);
        TestSupport.declareProperty("Probe", TestSupport.STANDIN_POINTER);
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        assertTrue(NembraStub.execute(cells, null));
        handle = readLong(cells[3]);
        assertTrue(set("String", "Title", text("Rechnung")));
        engineJob = TestSupport.lastJob();
        assertNotEquals("the wrapper made no engine job", 0, engineJob);
        NembraStub.setCallbackHandler(null);
    }

    @After
    public void releaseHandle() {
        NembraStub.setCallbackHandler(null);
        assertTrue(NembraStub.execute(job("releaseHandle", handle, "format"), null));
    }

    private boolean set(String type, String name, byte[] value) {
        return NembraStub.execute(job("set" + type + "Property", handle, "format", text(name), value), null);
    }

    private byte[] get(String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, "format", text(name), new byte[0]);
        assertTrue("get" + type + "Property " + name, NembraStub.execute(cells, null));
        return cells[4];
    }

    /** Selects a function by name and runs it; the job's result. */
    private boolean call(String function) {
        assertTrue(set("String", "CWRFunction", text(function)));
        return set("Long", "CWRExecute", longCell(0));
    }

    private void activate(String callback, String engineProperty, int[] values, String data, int capacity) {
        assertTrue(set("String", "ActivateCallback", text(callback)));
        TestSupport.scriptCallback("ZubPrJobPrint", engineProperty, values, data, capacity);
    }

    private String log() {
        return TestSupport.callLog();
    }

    @Test
    public void typedPropertiesReachTheEngineAndComeBack() {
        assertEquals("Rechnung", TestSupport.getText(engineJob, "Title"));
        assertEquals("Rechnung", readText(get("String", "Title")));
        assertEquals("Rechnung", readText(get("String", "CPRTitle")));

        assertTrue(set("Int", "Copies", intCell(3)));
        assertEquals(3, TestSupport.getInt(engineJob, "Copies"));
        assertEquals(3, readLong(get("Int", "Copies")));

        assertTrue(set("Long", "Copies", longCell(-5)));
        assertEquals(-5, TestSupport.getInt(engineJob, "Copies"));
        assertEquals(-5, readLong(get("Long", "Copies")));

        byte[][] missing = job("getIntProperty", handle, "format", text("NoSuchProperty"), new byte[0]);
        assertFalse(NembraStub.execute(missing, null));
    }

    @Test
    public void nullValueElementHandsNoValueAndComesBackEmpty() {
        byte[][] cells = job("setStringProperty", handle, "format", text("Probe"), null);
        assertTrue(NembraStub.execute(cells, null));
        assertEquals("no value", 0, TestSupport.getPointer(engineJob, "Probe"));
        assertNotNull(cells[4]);
        assertEquals(0, cells[4].length);

        assertTrue(set("String", "Probe", new byte[0]));
        assertNotEquals("an empty text is a value", 0, TestSupport.getPointer(engineJob, "Probe"));
    }

    @Test
    public void functionCalledByName() {
        byte[][] cells = job("setStringProperty", handle, "format", text("CWRFunction"), text("CWRPrintGetVersion"));
        assertTrue(NembraStub.execute(cells, null));
        byte[] version = get("Int", "CWRExecute");
        assertEquals(0x01020003, readLong(version));

        TestSupport.clearLog();
        assertTrue(call("CWRPrint"));
        assertTrue(log(), log().contains("ZubPrJobPrint(job=" + engineJob + ")"));
    }

    @Test
    public void callbackReachesJavaAndItsAnswerReachesTheEngine() {
        activate("FieldCallback", "FieldAnalyzeCallback", new int[] {7}, "Feldinhalt", 0);
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            cells[4] = longCell(0);
            return true;  // not read: the answer is in element 4
        });
        assertTrue(call("CWRPrint"));

        assertEquals(1, seen.size());
        byte[][] cells = seen.get(0);
        assertEquals(7, cells.length);
        assertArrayEquals("the place of the queue handle", new byte[8], cells[0]);
        assertEquals(handle, readLong(cells[1]));
        assertEquals("FormatOnField", readText(cells[2]));
        assertEquals(1, readLong(cells[3]));
        assertEquals("the result cell", 0, cells[4].length);
        assertEquals(7, readLong(cells[5]));
        assertEquals("Feldinhalt", readText(cells[6]));
        assertTrue(log(), log().contains("callback FieldAnalyzeCallback -> 0"));
    }

    @Test
    public void untouchedResultAnswersTrue() {
        activate("FieldCallback", "FieldAnalyzeCallback", new int[] {7}, "x", 0);
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells);
            return false;  // the boolean is not the answer
        });
        assertTrue(call("CWRPrint"));
        assertEquals(1, seen.size());
        assertTrue(log(), log().contains("callback FieldAnalyzeCallback -> 1"));
        // Read back, the callback array keeps nothing.
        assertEquals(7, seen.get(0).length);
        for (byte[] element : seen.get(0)) {
            assertNull(element);
        }
    }

    @Test
    public void changedCellsReachTheEngine() {
        activate("RecCallback", "FormularCallback", new int[] {4}, "Alt", 32);
        NembraStub.setCallbackHandler(cells -> {
            assertEquals("FormatOnRec", readText(cells[2]));
            assertEquals("Alt", readText(cells[6]));
            cells[6] = text("Neu");
            cells[7] = longCell(3);
            return true;
        });
        assertTrue(call("CWRPrint"));
        assertTrue(log(), log().contains("callback FormularCallback -> 1 data=Neu terminated=1 length=3"));
    }

    @Test
    public void callbackThatThrowsLeavesTheCellsUnchanged() {
        activate("RecCallback", "FormularCallback", new int[] {4}, "Alt", 32);
        NembraStub.setCallbackHandler(cells -> {
            cells[4] = longCell(0);
            cells[6] = text("Neu");
            throw new IllegalStateException("the client failed");
        });
        assertTrue(call("CWRPrint"));
        assertTrue(log(), log().contains("callback FormularCallback -> 1 data=Alt terminated=1 length=32"));
        // The VM carries no exception out of the job.
        assertEquals("Rechnung", readText(get("String", "Title")));
    }

    @Test
    public void callbackOnAThreadTheVmDoesNotKnowReachesNoJava() {
        activate("FieldCallback", "FieldAnalyzeCallback", new int[] {7}, "x", 0);
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells);
            cells[4] = longCell(0);
            return false;
        });
        assertEquals(1, TestSupport.callOnNativeThread("ZubPrJobPrint", engineJob));
        assertEquals(0, seen.size());
        assertTrue(log(), log().contains("callback FieldAnalyzeCallback -> 1"));

        assertTrue("the same callback on the job's thread does reach Java", call("CWRPrint"));
        assertEquals(1, seen.size());
    }

    @Test
    public void manyCallbacksInOneJob() {
        assertTrue(set("String", "ActivateCallback", text("FieldCallback")));
        int count = 200;
        for (int i = 0; i < count; ++i) {
            TestSupport.scriptCallback("ZubPrJobPrint", "FieldAnalyzeCallback", new int[] {i}, "Feld " + i, 0);
        }
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            return true;
        });
        assertTrue(call("CWRPrint"));
        assertEquals(count, seen.size());
        assertEquals(count - 1, readLong(seen.get(count - 1)[5]));
    }
}
