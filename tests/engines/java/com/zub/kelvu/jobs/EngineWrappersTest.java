package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.intCell;
import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;

import java.nio.file.Path;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * One job per engine wrapper from Java through the queue into a real job host, against the
 * stand-in engines inside it: a property of the engine job written and read back, and a function
 * called by name whose answer comes back in the job's cell.
 */
public class EngineWrappersTest {
    private static long queue;

    @BeforeClass
    public static void startHost() throws Exception {
        Path logDirectory = JobHost.loggingDirectory();
        queue = NembraStub.createIpcMessageQueue(1, 2, JobHost.MESSAGE_SIZE, 64, logDirectory + "/");
        assertNotEquals(0, queue);
        JobHost.start(NembraStub.getMqName(queue), 2, logDirectory);
    }

    private static boolean run(byte[][] cells) {
        return NembraStub.execute(queue, cells, null);
    }

    private static String readString(long handle, String ident, String name) {
        byte[][] cells = job("getStringProperty", handle, ident, text(name), new byte[0]);
        assertTrue(ident + " " + name, run(cells));
        return readText(cells[4]);
    }

    private void smoke(String ident, String versionTextRow, String versionText, String created) {
        byte[][] newHandle = job("getNewHandle", 0, ident, new byte[0], longCell(77));
        assertTrue(run(newHandle));
        long handle = readLong(newHandle[3]);

        assertTrue(ident, run(job("setStringProperty", handle, ident, text("Title"), text("Vertrag"))));
        assertEquals(ident, "Vertrag", readString(handle, ident, "Title"));

        assertTrue(ident, run(job("setStringProperty", handle, ident, text("CWRFunction"), text(versionTextRow))));
        assertEquals(ident, versionText, readString(handle, ident, "CWRExecute"));

        String log = readString(handle, ident, "StandIn.CallLog");
        assertTrue(ident + ": " + log, log.contains(created));
        assertTrue(run(job("releaseHandle", handle, ident)));
    }

    @Test
    public void gs() {
        smoke("gs", "CWRGsGetVersionText", "GS stand-in 1.9", "ZubGsJobCreate(reserved=0) -> 1");
    }

    @Test
    public void crypt() {
        smoke("crypt", "CWRCryptGetVersionText", "Crypt stand-in 1.3", "ZubCrJobCreate(reserved=0) -> 1");
    }

    @Test
    public void diff() {
        smoke("diff", "CWRDiffGetVersionText", "Diff stand-in 2.0.1", "ZubDiffJobCreate(reserved=0) -> 1");
    }

    @Test
    public void epdf() {
        smoke("epdf", "CWREpdfGetVersionText", "ePdf stand-in 3.1", "ZubEpdfJobCreate(reserved=0) -> 1");
    }

    @Test
    public void pdfPrinterDriver() {
        smoke("trovixApi", "CWRPdfTrAPIGetVersionText", "Trovix stand-in 4.2 engine-directory",
                "ZubPdfTrJobCreate(parent=77) -> 1");
    }

    @Test
    public void tiffPrinterDriver() {
        smoke("tiftrovixApi", "CWRTifTrAPIGetVersionText", "Trovix stand-in 4.2 engine-directory",
                "ZubTiffTrJobCreate(parent=77) -> 1");
    }

    // The wrappers of their own shape: their writes, a function called by name and its answer.
    private long handle;

    private long newHandle(String ident) {
        byte[][] cells = job("getNewHandle", 0, ident, new byte[0]);
        assertTrue(run(cells));
        return readLong(cells[3]);
    }

    private boolean setText(String ident, String name, String value) {
        return run(job("setStringProperty", handle, ident, text(name), text(value)));
    }

    private String readRowText(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        return readString(handle, ident, "CWRExecute");
    }

    private long readRowNumber(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        byte[][] cells = job("getIntProperty", handle, ident, text("CWRExecute"), new byte[0]);
        assertTrue(ident + " " + row, run(cells));
        return readLong(cells[4]);
    }

    private boolean callRow(String ident, String row) {
        assertTrue(ident + " " + row, setText(ident, "CWRFunction", row));
        return run(job("setIntProperty", handle, ident, text("CWRExecute"), intCell(0)));
    }

    @Test
    public void mergeRunsOnTheArgumentsWritten() {
        handle = newHandle("merge");
        assertTrue(setText("merge", "-o", "out.pdf"));
        assertTrue(callRow("merge", "CWRMerge"));
        assertEquals(0, readRowNumber("merge", "CWRMergeGetError"));
        assertEquals("Merge stand-in 2.3", readRowText("merge", "CWRMergeGetVersionText"));
        assertTrue(run(job("releaseHandle", handle, "merge")));
    }

    @Test
    public void ocrRunsItsJob() {
        handle = newHandle("ocr");
        assertTrue(setText("ocr", "OCRInput", "scan.tif"));
        assertFalse(setText("ocr", "ab", "too short"));
        assertTrue(callRow("ocr", "CWROcr"));
        assertEquals("OCR stand-in 4.5", readRowText("ocr", "CWROcrGetVersionText"));
        assertTrue(run(job("releaseHandle", handle, "ocr")));
    }

    @Test
    public void recAnswersItsVersionAndRefusesAStubRunByAWrite() {
        handle = newHandle("rec");
        assertEquals(0x0607, readRowNumber("rec", "CWRRecGetVersion"));
        assertFalse(callRow("rec", "CWRRecDestroy"));
        assertTrue(run(job("releaseHandle", handle, "rec")));
    }

    @Test
    public void padKeepsItsParametersAndCallsItsEngineJob() {
        handle = newHandle("pad");
        assertTrue(setText("pad", "Title", "Vertrag"));
        assertEquals("Vertrag", readString(handle, "pad", "Title"));
        assertTrue(setText("pad", "SaveTiffToFileFileName", "/tmp/unterschrift.tif"));
        assertTrue(callRow("pad", "CWRPadSaveTiffToFile"));
        assertEquals("Pad stand-in 8.9", readRowText("pad", "CWRPadGetVersionText"));
        assertTrue(run(job("releaseHandle", handle, "pad")));
    }
}
