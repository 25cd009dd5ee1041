package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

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

    private boolean set(long handle, String ident, String name, String value) {
        return execute(job("setStringProperty", handle, ident, text(name), text(value)));
    }

    /** The value cell after a read, or null when the read failed. */
    private byte[] get(long handle, String ident, String name) {
        byte[][] cells = job("getStringProperty", handle, ident, text(name), new byte[0]);
        return execute(cells) ? cells[4] : null;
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
}
