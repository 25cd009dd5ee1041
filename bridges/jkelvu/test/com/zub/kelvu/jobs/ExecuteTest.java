package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNotSame;
import static org.junit.Assert.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.Test;

/** The bridge's own side of execute: cells in and out, handles, threads; no engine is loaded. */
public class ExecuteTest {
    @Test
    public void emptyJobArrayIsFalseAndStaysEmpty() {
        byte[][] cells = new byte[0][];
        assertFalse(NembraStub.execute(cells, null));
        assertEquals(0, cells.length);
        assertFalse(NembraStub.execute(null, null));
    }

    @Test
    public void everyElementComesBackAsANewArrayOfItsCell() {
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        byte[] code = cells[0];
        assertTrue(NembraStub.execute(cells, null));
        assertNotSame(code, cells[0]);
        assertArrayEquals(text("getNewHandle"), cells[0]);
        assertArrayEquals(longCell(0), cells[1]);
        assertArrayEquals(text("format"), cells[2]);
        long handle = readLong(cells[3]);
        assertTrue("handle " + handle, handle > 0);

        assertTrue(NembraStub.execute(job("releaseHandle", handle, "format"), null));
        assertFalse("a released handle is gone", NembraStub.execute(job("releaseHandle", handle, "format"), null));
    }

    @Test
    public void nullElementsComeBackAsEmptyArrays() {
        byte[][][] jobs = {
            {text("setStringProperty"), longCell(0), text("noSuchEngine"), text("Name"), null},
            {null, longCell(0), text("format"), text("Name"), text("value")},
            {text("getNewHandle"), null, null},
        };
        for (byte[][] cells : jobs) {
            int length = cells.length;
            assertFalse(NembraStub.execute(cells, null));
            assertEquals(length, cells.length);
            for (int i = 0; i < length; ++i) {
                assertNotNull("element " + i, cells[i]);
            }
        }
        assertEquals(0, jobs[0][4].length);
        assertEquals(0, jobs[1][0].length);
    }

    @Test
    public void jobsOfEverySizeComeBackWhole() {
        // Sizes about the bridge's thresholds for holding references, each
        // with every element a cell: under -Xcheck:jni any local reference
        // beyond what the bridge asked room for fails the test.
        for (int size : new int[] {1, 15, 16, 17, 31, 32, 33, 64}) {
            byte[][] cells = new byte[size][];
            cells[0] = text("noSuchJob");
            for (int i = 1; i < size; ++i) {
                cells[i] = longCell(i);
            }
            assertFalse(NembraStub.execute(cells, null));
            for (int i = 1; i < size; ++i) {
                assertEquals("size " + size, i, readLong(cells[i]));
            }
        }
    }

    @Test
    public void largeArraysGoInAndOutWhole() {
        byte[][] cells = new byte[5000][];
        for (int i = 0; i < cells.length; i += 2) {
            cells[i] = longCell(i);
        }
        cells[0] = text("noSuchJob");
        assertFalse(NembraStub.execute(cells, null));
        assertArrayEquals(text("noSuchJob"), cells[0]);
        for (int i = 2; i < cells.length; i += 2) {
            assertEquals(i, readLong(cells[i]));
            assertEquals(0, cells[i - 1].length);
        }
    }

    @Test
    public void jobCodeIsComparedExactly() {
        byte[][] cells = job("GetNewHandle", 0, "format", new byte[0]);
        assertFalse(NembraStub.execute(cells, null));
        assertEquals(0, cells[3].length);

        // Not the window-handle job, which would write a long 0 into cell 3.
        cells = job("getWin32WindowHandle\0x", 0, "format", text("kept"));
        assertFalse(NembraStub.execute(cells, null));
        assertArrayEquals(text("kept"), cells[3]);
    }

    @Test
    public void setNativeLibPathAnswersTrue() {
        assertTrue(NembraStub.setNativeLibPath("/nowhere/"));
        assertTrue(NembraStub.setNativeLibPath(null));
    }

    @Test
    public void jobsRunOnManyThreadsAtOnce() throws Exception {
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            List<Future<Boolean>> results = new ArrayList<>();
            for (int t = 0; t < 32; ++t) {
                Callable<Boolean> worker = () -> {
                    for (int i = 0; i < 100; ++i) {
                        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
                        if (!NembraStub.execute(cells, null)
                                || !NembraStub.execute(job("releaseHandle", readLong(cells[3]), "format"), null)) {
                            return false;
                        }
                    }
                    return true;
                };
                results.add(pool.submit(worker));
            }
            for (Future<Boolean> result : results) {
                assertTrue(result.get());
            }
        } finally {
            pool.shutdownNow();
        }
        // Threads that end take their native state with them; new ones start afresh.
        for (int i = 0; i < 16; ++i) {
            Thread thread = new Thread(() -> NembraStub.execute(job("getNewHandle", 0, "format", new byte[0]), null));
            thread.start();
            thread.join();
        }
    }
}
