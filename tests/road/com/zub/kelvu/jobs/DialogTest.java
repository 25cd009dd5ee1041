package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The dialog-engine wrappers from Java through the job host: the dialog stand-in inside the host
 * runs its forms as scripts of callbacks, which Java answers.
 */
public class DialogTest {
    private static final int MESSAGE_SIZE = 4096;

    private static Path directory;
    private static long queue;

    @BeforeClass
    public static void startHost() throws Exception {
        directory = Road.quietDirectory();
        queue = Road.createQueue(4, MESSAGE_SIZE, directory);
        Road.startHost(queue, 2, MESSAGE_SIZE, directory);
    }

    @AfterClass
    public static void removeForms() throws Exception {
        try (var files = Files.list(directory)) {
            files.forEach(file -> file.toFile().delete());
        }
    }

    @After
    public void forgetHandler() {
        NembraStub.setCallbackHandler(null);
    }

    private static boolean set(long handle, String ident, String type, String name, byte[] value) {
        return NembraStub.execute(queue, job("set" + type + "Property", handle, ident, text(name), value), null);
    }

    private static byte[] get(long handle, String ident, String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, ident, text(name), new byte[0]);
        assertTrue("get" + type + "Property " + name, NembraStub.execute(queue, cells, null));
        return cells[4];
    }

    private static boolean call(long handle, String ident, String row) {
        assertTrue(set(handle, ident, "String", "CWRFunction", text(row)));
        return set(handle, ident, "Long", "CWRExecute", longCell(0));
    }

    private static String form(String name, String... lines) throws Exception {
        Path file = directory.resolve(name);
        Files.write(file, List.of(lines), StandardCharsets.ISO_8859_1);
        return file.toString();
    }

    /** What the engine in the host saw since the last read, read in parts of what fits. */
    private static String engineLog(long handle, String ident) {
        StringBuilder log = new StringBuilder();
        for (String part = readText(get(handle, ident, "String", "StandIn.CallLog")); !part.isEmpty();
                part = readText(get(handle, ident, "String", "StandIn.CallLog"))) {
            log.append(part);
        }
        return log.toString();
    }

    @Test
    public void dialogCallbacksAreAnsweredFromJava() throws Exception {
        long handle = Road.newHandle(queue);
        assertTrue(set(handle, "dialog", "String", "HtmlFile", text(form("dialog.txt",
                "modal;DGOnValueCB;control=Ort;index=1;value=Bern",
                "modal;DGOnTextboxEntryCB;control=Land;entry=CH",
                "modal;button;text=OK;return=1"))));
        for (String callback : new String[] {"ValueCallback", "TextboxEntryCallback"}) {
            assertTrue(set(handle, "dialog", "String", "ActivateCallback", text(callback)));
        }
        assertTrue(set(handle, "dialog", "Long", "CallbackUserdata", longCell(5)));
        engineLog(handle, "dialog");

        List<byte[][]> seen = new ArrayList<>();
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            String name = readText(cells[2]);
            if (name.equals("DlgOnValue")) {
                cells[4] = longCell(0);
            } else {
                cells[7] = text("Schweiz");
            }
            return true;
        });
        assertTrue(call(handle, "dialog", "CWRDlg"));

        assertEquals(2, seen.size());
        byte[][] value = seen.get(0);
        assertEquals(8, value.length);
        assertEquals(handle, readLong(value[1]));
        assertEquals("DlgOnValue", readText(value[2]));
        assertEquals(5, readLong(value[3]));
        assertEquals("Ort", readText(value[5]));
        assertEquals(1, readLong(value[6]));
        assertEquals("Bern", readText(value[7]));
        assertEquals("DlgOnTextboxEntry", readText(seen.get(1)[2]));
        assertEquals("CH", readText(seen.get(1)[6]));
        String log = engineLog(handle, "dialog");
        assertTrue(log, log.contains("callback DGOnValueCB -> 0\n"));
        assertTrue(log, log.contains("callback DGOnTextboxEntryCB -> 1 selected=Schweiz\n"));
        assertEquals("OK", readText(get(handle, "dialog", "String", "PressedButton")));
    }

    @Test
    public void refusedWritesAnswerTrueAndLeaveTheirErrorForTheClient() {
        long handle = Road.newHandle(queue);
        assertTrue(set(handle, "dialog", "String", "Foo", text("x")));
        assertTrue(set(handle, "dialog", "String", "CWRFunction", text("CWRDlgGetError")));
        assertEquals(102, readLong(get(handle, "dialog", "Long", "CWRExecute")));
        assertTrue(set(handle, "dialog", "String", "CWRFunction", text("CWRDlgGetErrorText")));
        // Windows 1252 bytes, which ISO 8859-1 reads alike for these letters.
        assertEquals("Ung\u00fcltige Property f\u00fcr ZUB dialog gesetzt",
                readText(get(handle, "dialog", "String", "CWRExecute")));
    }

    @Test
    public void ruleDialogCopiesJavasAnswersBackIntoTheEngine() throws Exception {
        long handle = Road.newHandle(queue);
        assertTrue(set(handle, "rul", "String", "HtmlFile", text(form("rul.txt",
                "form;DGGetControlPropCB;control=Name;index=2;prop=Value;capacity=3",
                "form;DGGetControlPropCB;control=Name;index=2;prop=ReadOnly;capacity=4",
                "form;ZubDlgMessageBoxCB;text=Wirklich?;caption=Frage;type=4"))));
        for (String callback : new String[] {"GetControlPropCallback", "MessageBoxCallback"}) {
            assertTrue(set(handle, "rul", "String", "ActivateCallback", text(callback)));
        }
        assertTrue(set(handle, "rul", "Long", "CallbackUserdata", longCell(9)));
        engineLog(handle, "rul");

        List<byte[][]> seen = new ArrayList<>();
        NembraStub.setCallbackHandler(cells -> {
            seen.add(cells.clone());
            if (readText(cells[2]).equals("RulOnMessageBox")) {
                cells[4] = longCell(0);
            } else if (readText(cells[7]).equals("Value")) {
                cells[8] = text("abcdef");
            } else {
                cells[8] = intCell(1);
            }
            return true;
        });
        assertTrue(call(handle, "rul", "CWRDlgConnectExecute"));
        assertTrue(call(handle, "rul", "CWRDlgRunExecute"));

        assertEquals(3, seen.size());
        assertEquals(9, seen.get(0).length);
        assertEquals("Name", readText(seen.get(0)[5]));
        assertEquals(2, readLong(seen.get(0)[6]));
        byte[][] box = seen.get(2);
        assertEquals(8, box.length);
        assertEquals("RulOnMessageBox", readText(box[2]));
        // The message box alone carries the user data as a 4-byte int.
        assertArrayEquals(intCell(9), box[3]);
        assertEquals("Frage", readText(box[6]));
        String log = engineLog(handle, "rul");
        assertTrue(log, log.contains("callback DGGetControlPropCB -> 1 data=abc terminated=0\n"));
        assertTrue(log, log.contains("callback DGGetControlPropCB -> 1 flag=16777216\n"));
        assertTrue(log, log.contains("callback ZubDlgMessageBoxCB -> 0\n"));
    }
}
