package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import org.junit.Test;

/**
 * A native failure inside execute reaches Java as the bridge's exception. Runs in a VM with the allocation
 * fault preloaded: a cell of FAILING_LENGTH bytes cannot be allocated.
 */
public class NativeFailureTest {
    private static final int FAILING_LENGTH = 12345678;
    private static final String MESSAGE = "Unerwartete Ausnahme beim Ausf\u00fchren einer native JKelvuJob-Funktion";

    /** JNativeException when the class is there, else RuntimeException itself. */
    private static Class<?> expectedException() {
        try {
            return Class.forName("com.zub.kelvu.jobs.JNativeException");
        } catch (ClassNotFoundException absent) {
            return RuntimeException.class;
        }
    }

    @Test
    public void failureThrowsWithItsMessageAndLeavesReadElementsNull() {
        byte[] huge = new byte[FAILING_LENGTH];
        byte[][] cells = job("setStringProperty", 0, "format", text("Name"), huge);
        try {
            NembraStub.execute(cells, null);
            fail("no exception");
        } catch (RuntimeException e) {
            assertEquals(expectedException(), e.getClass());
            assertEquals(MESSAGE, e.getMessage());
        }
        for (int i = 0; i < 4; ++i) {
            assertNull("element " + i, cells[i]);
        }
        assertEquals(huge, cells[4]);
    }

    @Test
    public void theBridgeWorksOnAfterAFailure() {
        try {
            NembraStub.execute(new byte[][] {new byte[FAILING_LENGTH]}, null);
            fail("no exception");
        } catch (RuntimeException expected) {
            assertEquals(expectedException(), expected.getClass());
        }
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        assertTrue(NembraStub.execute(cells, null));
        assertArrayEquals(text("format"), cells[2]);
    }
}
