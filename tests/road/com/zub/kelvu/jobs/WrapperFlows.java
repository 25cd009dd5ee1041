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
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The client flows of every wrapper beside the callback wrappers' own, on whichever road the
 * subclass sends its jobs, against the stand-in engines.
 */
abstract class WrapperFlows extends CallbackWrappers {
    /** Every job ident with a prefix its wrapper strips from property names. */
    private static final String[][] PREFIXES = {
        {"format", "CPR"}, {"mail", "CWRPrint"}, {"view", "CWRView"}, {"pdf", "CPDF"}, {"job", "CPR"},
        {"merge", "CMG"}, {"rec", "CRC"}, {"ocr", "OCR"}, {"gs", "CGS"}, {"epdf", "CEPDF"},
        {"diff", "CDIFF"}, {"crypt", "CCR"}, {"dialog", "CDG"}, {"rul", "CWRDlg"}, {"pad", "CPA"},
        {"trovixApi", "CPDFTR"}, {"tiftrovixApi", "CTIFTR"},
    };

    /** Where the dialog stand-in finds the forms it runs as scripts of callbacks. */
    private static Path directory;

    @BeforeClass
    public static void makeFormDirectory() throws Exception {
        directory = Files.createTempDirectory("kelvu-forms-");
    }

    @AfterClass
    public static void removeForms() {
        File[] files = directory.toFile().listFiles();
        for (File file : files == null ? new File[0] : files) {
            file.delete();
        }
        directory.toFile().delete();
    }

    private boolean set(long handle, String ident, String name, String value) {
        return execute(job("setStringProperty", handle, ident, text(name), text(value)));
    }

    /** The value cell after a read, or null when the read failed. */
    private byte[] get(long handle, String ident, String name) {
        byte[][] cells = job("getStringProperty", handle, ident, text(name), new byte[0]);
        return execute(cells) ? cells[4] : null;
    }

    private boolean set(long handle, String ident, String type, String name, byte[] value) {
        return execute(job("set" + type + "Property", handle, ident, text(name), value));
    }

    private byte[] get(long handle, String ident, String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, ident, text(name), new byte[0]);
        assertTrue("get" + type + "Property " + name, execute(cells));
        return cells[4];
    }

    /** Selects the row and runs it with a write of "CWRExecute", as a whole number (merge takes no long). */
    private boolean call(long handle, String ident, String row) {
        assertTrue(set(handle, ident, "String", "CWRFunction", text(row)));
        return set(handle, ident, "Int", "CWRExecute", intCell(0));
    }

    private static String form(String name, String... lines) throws Exception {
        Path file = directory.resolve(name);
        Files.write(file, List.of(lines), StandardCharsets.ISO_8859_1);
        return file.toString();
    }

    /** What the engine saw since the last read, read in parts of what fits. */
    private String engineLog(long handle, String ident) {
        StringBuilder log = new StringBuilder();
        for (String part = readText(get(handle, ident, "String", "StandIn.CallLog")); !part.isEmpty();
                part = readText(get(handle, ident, "String", "StandIn.CallLog"))) {
            log.append(part);
        }
        return log.toString();
    }

    /**
     * Every job ident, its version row and its version text row (none where it has none); the
     * printer drivers' version row leaves its number in "VERSION".
     */
    private static final String[][] VERSIONS = {
        {"format", "CWRPrintGetVersion", "CWRPrintGetVersionText"}, {"view", "CWRViewGetVersion", null},
        {"pdf", "CWRPdfGetVersion", "CWRPdfGetVersionText"}, {"job", "CWRJobGetVersion", "CWRJobGetVersionText"},
        {"merge", "CWRMergeGetVersion", "CWRMergeGetVersionText"}, {"rec", "CWRRecGetVersion", null},
        {"ocr", "CWROcrGetVersion", "CWROcrGetVersionText"}, {"gs", "CWRGsGetVersion", "CWRGsGetVersionText"},
        {"epdf", "CWREpdfGetVersion", "CWREpdfGetVersionText"},
        {"diff", "CWRDiffGetVersion", "CWRDiffGetVersionText"},
        {"crypt", "CWRCryptGetVersion", "CWRCryptGetVersionText"}, {"dialog", "CWRDlgGetVersion", null},
        {"rul", "CWRDlgGetVersion", null}, {"pad", "CWRPadGetVersion", "CWRPadGetVersionText"},
        {"trovixApi", "CWRPdfTrAPIGetVersion", "CWRPdfTrAPIGetVersionText"},
        {"tiftrovixApi", "CWRTifTrAPIGetVersion", "CWRTifTrAPIGetVersionText"},
    };

    @Test
    public void everyWrapperRunsItsVersionRowsByName() {
        for (String[] row : VERSIONS) {
            long handle = newHandle();
            String ident = row[0];
            assertTrue(ident, set(handle, ident, "String", "CWRFunction", text(row[1])));
            long version = readLong(get(handle, ident, "Long", "CWRExecute"));
            if (ident.endsWith("trovixApi")) {
                version = readLong(get(handle, ident, "Long", "VERSION"));
            }
            assertNotEquals(ident, 0, version);
            if (row[2] != null) {
                assertTrue(ident, set(handle, ident, "String", "CWRFunction", text(row[2])));
                assertNotEquals(ident, "", readText(get(handle, ident, "String", "CWRExecute")));
            }
        }
    }

    @Test
    public void thePlainWrappersRunTheirEngineJobs() {
        long handle = newHandle();
        for (String[] run : new String[][] {{"gs", "CWRGsExecute"}, {"crypt", "CWRCrypt"}, {"diff", "CWRDiffCompare"},
                {"trovixApi", "CWRPdfTrPrint"}, {"tiftrovixApi", "CWRTifTrStart"}}) {
            assertTrue(run[0], call(handle, run[0], run[1]));
        }
    }

    @Test
    public void ruleDialogErrorRowsReadItsOwnError() {
        long handle = newHandle();
        assertTrue(set(handle, "rul", "Long", "UseDuplicationButtons", longCell(1)));
        assertTrue(set(handle, "rul", "String", "CWRFunction", text("CWRDlgGetError")));
        assertEquals(102, readLong(get(handle, "rul", "Long", "CWRExecute")));
    }

    @Test
    public void namesOfAnyNumberOfPrefixesAreAnswered() {
        long handle = newHandle();
        for (String[] row : PREFIXES) {
            String ident = row[0];
            String deep = row[1].repeat(100_000) + "Title";
            String plain = row[1] + "Title";
            assertEquals(ident, set(handle, ident, plain, "offen"), set(handle, ident, deep, "offen"));
            assertArrayEquals(ident, get(handle, ident, plain), get(handle, ident, deep));
        }
        // The road still serves.
        assertTrue(newHandle() != 0);
    }

    @Test
    public void dialogCallbacksAreAnsweredFromJava() throws Exception {
        long handle = newHandle();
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
        long handle = newHandle();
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
        long handle = newHandle();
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

    private String readString(long handle, String ident, String name) {
        byte[][] cells = job("getStringProperty", handle, ident, text(name), new byte[0]);
        assertTrue(ident + " " + name, execute(cells));
        return readText(cells[4]);
    }

    private void smoke(String ident, String versionTextRow, String versionText, String created) {
        byte[][] newHandle = job("getNewHandle", 0, ident, new byte[0], longCell(77));
        assertTrue(execute(newHandle));
        long handle = readLong(newHandle[3]);

        assertTrue(ident, execute(job("setStringProperty", handle, ident, text("Title"), text("Vertrag"))));
        assertEquals(ident, "Vertrag", readString(handle, ident, "Title"));

        assertTrue(ident, execute(job("setStringProperty", handle, ident, text("CWRFunction"), text(versionTextRow))));
        assertEquals(ident, versionText, readString(handle, ident, "CWRExecute"));

        String log = readString(handle, ident, "StandIn.CallLog");
        assertTrue(ident + ": " + log, log.contains(created));
        assertTrue(execute(job("releaseHandle", handle, ident)));
    }

    /** The plain wrappers: job ident, version text row, its text, the job creation the engine saw. */
    private static final String[][] SMOKE = {
        {"gs", "CWRGsGetVersionText", "GS stand-in 1.9", "ZubGsJobCreate(reserved=0) -> 1"},
        {"crypt", "CWRCryptGetVersionText", "Crypt stand-in 1.3", "ZubCrJobCreate(reserved=0) -> 1"},
        {"diff", "CWRDiffGetVersionText", "Diff stand-in 2.0.1", "ZubDiffJobCreate(reserved=0) -> 1"},
        {"epdf", "CWREpdfGetVersionText", "ePdf stand-in 3.1", "ZubEpdfJobCreate(reserved=0) -> 1"},
        {"trovixApi", "CWRPdfTrAPIGetVersionText", "Trovix stand-in 4.2 engine-directory",
            "ZubPdfTrJobCreate(parent=77) -> 1"},
        {"tiftrovixApi", "CWRTifTrAPIGetVersionText", "Trovix stand-in 4.2 engine-directory",
            "ZubTiffTrJobCreate(parent=77) -> 1"},
    };

    @Test
    public void thePlainWrappersKeepAPropertyAndCallAFunctionByName() {
        for (String[] row : SMOKE) {
            smoke(row[0], row[1], row[2], row[3]);
        }
    }

    // The wrappers of their own shape: their writes, a function called by name and its answer.
    private long handle;

    private long newHandle(String ident) {
        byte[][] cells = job("getNewHandle", 0, ident, new byte[0]);
        assertTrue(execute(cells));
        return readLong(cells[3]);
    }

    private boolean setText(String ident, String name, String value) {
        return execute(job("setStringProperty", handle, ident, text(name), text(value)));
    }

    private String readRowText(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        return readString(handle, ident, "CWRExecute");
    }

    private long readRowNumber(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        byte[][] cells = job("getIntProperty", handle, ident, text("CWRExecute"), new byte[0]);
        assertTrue(ident + " " + row, execute(cells));
        return readLong(cells[4]);
    }

    private boolean callRow(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        return execute(job("setIntProperty", handle, ident, text("CWRExecute"), intCell(0)));
    }

    @Test
    public void mergeRunsOnTheArgumentsWritten() {
        handle = newHandle("merge");
        assertTrue(setText("merge", "-o", "out.pdf"));
        assertTrue(callRow("merge", "CWRMerge"));
        assertEquals(0, readRowNumber("merge", "CWRMergeGetError"));
        assertEquals("Merge stand-in 2.3", readRowText("merge", "CWRMergeGetVersionText"));
        assertTrue(execute(job("releaseHandle", handle, "merge")));
    }

    @Test
    public void ocrRunsItsJob() {
        handle = newHandle("ocr");
        assertTrue(setText("ocr", "OCRInput", "scan.tif"));
        assertFalse(setText("ocr", "ab", "too short"));
        assertTrue(callRow("ocr", "CWROcr"));
        assertEquals("OCR stand-in 4.5", readRowText("ocr", "CWROcrGetVersionText"));
        assertTrue(execute(job("releaseHandle", handle, "ocr")));
    }

    @Test
    public void recAnswersItsVersionAndRefusesAStubRunByAWrite() {
        handle = newHandle("rec");
        assertEquals(0x0607, readRowNumber("rec", "CWRRecGetVersion"));
        assertFalse(callRow("rec", "CWRRecDestroy"));
        assertTrue(execute(job("releaseHandle", handle, "rec")));
    }

    @Test
    public void padKeepsItsParametersAndCallsItsEngineJob() {
        handle = newHandle("pad");
        assertTrue(setText("pad", "Title", "Vertrag"));
        assertEquals("Vertrag", readString(handle, "pad", "Title"));
        assertTrue(setText("pad", "SaveTiffToFileFileName", "/tmp/unterschrift.tif"));
        assertTrue(callRow("pad", "CWRPadSaveTiffToFile"));
        assertEquals("Pad stand-in 8.9", readRowText("pad", "CWRPadGetVersionText"));
        assertTrue(execute(job("releaseHandle", handle, "pad")));
    }
}
