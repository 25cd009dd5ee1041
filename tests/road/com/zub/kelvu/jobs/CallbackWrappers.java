package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.Test;

/**
 * The callbacks of the view, PDF and job wrappers answered from Java, on whichever road the
 * subclass sends its jobs: the stand-in engines fire them, as scripted through "StandIn.Script",
 * from the engine function that a "CWRExecute" runs. The viewer knows every property three
 * characters shorter than it is written.
 */
abstract class CallbackWrappers {
    private final List<byte[][]> seen = new ArrayList<>();

    /** Runs one job on the road under test. */
    abstract boolean execute(byte[][] cells);

    abstract long newHandle();

    @After
    public void forgetHandler() {
        NembraStub.setCallbackHandler(null);
    }

    private boolean set(long handle, String ident, String type, String name, byte[] value) {
        return execute(job("set" + type + "Property", handle, ident, text(name), value));
    }

    private String engineLog(long handle, String ident, String prefix) {
        byte[][] cells = job("getStringProperty", handle, ident, text(prefix + "StandIn.CallLog"), new byte[0]);
        assertTrue(execute(cells));
        return readText(cells[4]);
    }

    /** Records every callback; `answer` is written into the result cell when not null. */
    private void answer(byte[] answer) {
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            if (answer != null) {
                cells[4] = answer;
            }
            return true;
        });
    }

    /** Scripts the callback on the engine function `action`, once per engine. */
    private void script(long handle, String ident, String prefix, String script) {
        assertTrue(set(handle, ident, "String", prefix + "StandIn.Script", text(script)));
    }

    /** Runs the function-table row `row`, during which the engine calls back. */
    private void run(long handle, String ident, String prefix, String row) {
        assertTrue(set(handle, ident, "String", prefix + "StandIn.ClearLog", text("")));
        assertTrue(set(handle, ident, "String", "CWRFunction", text(row)));
        assertTrue(set(handle, ident, "Long", "CWRExecute", longCell(0)));
    }

    /** The callback's cells before its own: count, handle, name, user data, the empty result. */
    private static void assertHead(byte[][] cells, int count, long handle, String name, long userdata) {
        assertEquals(count, cells.length);
        assertEquals(handle, readLong(cells[1]));
        assertEquals(name, readText(cells[2]));
        assertEquals(userdata, readLong(cells[3]));
        assertEquals("the result cell", 0, cells[4].length);
    }

    @Test
    public void viewFormCallback() {
        long handle = newHandle();
        assertTrue(set(handle, "view", "String", "ActivateCallback", text("FormCallback")));
        script(handle, "view", "CVW", "ZubVwView;CVWFormCallback");
        answer(longCell(0));
        run(handle, "view", "CVW", "CWRView");
        assertEquals(1, seen.size());
        assertHead(seen.get(0), 5, handle, "ViewOnFormular", 1);
        String log = engineLog(handle, "view", "CVW");
        assertTrue(log, log.contains("callback CVWFormCallback -> 0\n"));
    }

    @Test
    public void pdfPageAndAbortDocCallbacks() {
        long handle = newHandle();
        for (String callback : new String[] {"PageCallback", "AbortDocCallback"}) {
            assertTrue(set(handle, "pdf", "String", "ActivateCallback", text(callback)));
        }
        assertTrue(set(handle, "pdf", "Long", "CallbackUserdata", longCell(4)));
        script(handle, "pdf", "", "ZubPdfJobMerge;AbortDocCallback;values=3,12");
        script(handle, "pdf", "", "ZubPdfJobJoin;PageCallback;values=1,2,3,4,5,6,7,-8,9;pairs=k,v");
        answer(longCell(0));
        run(handle, "pdf", "", "CWRPdfMerge");
        answer(null);
        run(handle, "pdf", "", "CWRPdfJoin");

        assertEquals(2, seen.size());
        byte[][] abort = seen.get(0);
        assertHead(abort, 7, handle, "PdfOnAbortDoc", 4);
        assertEquals(3, readLong(abort[5]));
        assertEquals(12, readLong(abort[6]));
        byte[][] page = seen.get(1);
        assertHead(page, 15, handle, "PdfOnPage", 4);
        long[] order = {1, 4, 7, 2, 3, 5, 6, -8, 9};
        for (int i = 0; i < order.length; ++i) {
            assertEquals("cell " + (5 + i), order[i], readLong(page[5 + i]));
        }
        assertArrayEquals("k\0v\0".getBytes(StandardCharsets.ISO_8859_1), page[14]);
        String log = engineLog(handle, "pdf", "");
        assertTrue(log, log.contains("callback PageCallback -> 1\n"));
        answer(longCell(0));
        run(handle, "pdf", "", "CWRPdfMerge");
        log = engineLog(handle, "pdf", "");
        assertTrue(log, log.contains("callback AbortDocCallback -> 0\n"));
    }

    @Test
    public void jobOutputCallbackUntilItIsActivatedWithUserdataZero() {
        long handle = newHandle();
        assertTrue(set(handle, "job", "String", "ActivateCallback", text("OutputCallback")));
        script(handle, "job", "", "ZubJobJobExecute;MemoryOutputCallback;values=3;text=Ausgabe");
        answer(longCell(0));
        run(handle, "job", "", "CWRJobExecute");
        assertEquals(1, seen.size());
        byte[][] cells = seen.get(0);
        assertHead(cells, 7, handle, "JobOnOutput", 1);
        assertEquals("Ausgabe", readText(cells[5]));
        assertEquals(3, readLong(cells[6]));
        assertTrue(engineLog(handle, "job", "").contains("callback MemoryOutputCallback -> 0\n"));

        // The engine keeps the activation's user data: Java hears the new number until the
        // callback is activated again.
        assertTrue(set(handle, "job", "Long", "CallbackUserdata", longCell(0)));
        run(handle, "job", "", "CWRJobExecute");
        assertEquals(2, seen.size());
        assertHead(seen.get(1), 7, handle, "JobOnOutput", 0);
        assertTrue(set(handle, "job", "String", "ActivateCallback", text("OutputCallback")));
        run(handle, "job", "", "CWRJobExecute");
        assertEquals(2, seen.size());
        String log = engineLog(handle, "job", "");
        assertTrue(log, log.contains("callback MemoryOutputCallback -> 1\n"));
    }
}
