package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.text;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeFalse;
import static org.junit.Assume.assumeTrue;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.awt.Toolkit;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** "getWin32WindowHandle" against real AWT windows on the X server named by DISPLAY. */
public class WindowHandleTest {
    private static final byte[] NO_WINDOW = longCell(0);

    private final String title = "JKelvu window " + ProcessHandle.current().pid() + " " + System.nanoTime();
    private Frame frame;

    @Before
    public void needsDisplay() {
        assumeTrue("needs an X server", System.getenv("DISPLAY") != null);
        assumeFalse(GraphicsEnvironment.isHeadless());
    }

    @After
    public void closeFrame() {
        if (frame != null) {
            frame.dispose();
        }
    }

    private static byte[][] windowJob() {
        return new byte[][] {text("getWin32WindowHandle"), longCell(0), text(""), text("")};
    }

    private static long handleOf(Object component) {
        byte[][] cells = windowJob();
        assertTrue(NembraStub.execute(cells, component));
        return readLong(cells[3]);
    }

    private Canvas showCanvas(int width, int height) throws Exception {
        frame = new Frame(title);
        Canvas canvas = new Canvas();
        canvas.setPreferredSize(new Dimension(width, height));
        frame.add(canvas);
        frame.pack();
        frame.setVisible(true);
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (!canvas.isShowing() && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        assertTrue("the frame did not show", canvas.isShowing());
        Toolkit.getDefaultToolkit().sync();
        return canvas;
    }

    @Test
    public void canvasHandleIsItsOwnXWindow() throws Exception {
        Canvas canvas = showCanvas(123, 77);
        long window = handleOf(canvas);
        assertTrue(window != 0);
        assertArrayEquals(new int[] {canvas.getWidth(), canvas.getHeight()}, TestSupport.windowSize(window));
        assertEquals(123, canvas.getWidth());
        assertEquals(title, TestSupport.topLevelName(window));
    }

    @Test
    public void frameHandleLiesInTheFramesXWindow() throws Exception {
        showCanvas(50, 40);
        long window = handleOf(frame);
        assertNotNull("no such X window", TestSupport.windowSize(window));
        assertEquals(title, TestSupport.topLevelName(window));
    }

    @Test
    public void withoutDrawingSurfaceTheHandleIsZero() {
        Frame hidden = new Frame("never shown");
        try {
            Object[] components = {null, new Object(), hidden};
            for (Object component : components) {
                byte[][] cells = windowJob();
                assertFalse(String.valueOf(component), NembraStub.execute(cells, component));
                assertArrayEquals(String.valueOf(component), NO_WINDOW, cells[3]);
            }
        } finally {
            hidden.dispose();
        }
    }

    @Test
    public void withFewerThanFourElementsNothingIsWritten() throws Exception {
        Component canvas = showCanvas(20, 20);
        byte[][] cells = {text("getWin32WindowHandle"), longCell(0), text("")};
        assertFalse(NembraStub.execute(cells, canvas));
        assertArrayEquals(new byte[][] {text("getWin32WindowHandle"), longCell(0), text("")}, cells);
    }

    @Test
    public void theJobCodeAloneDecides() throws Exception {
        Canvas canvas = showCanvas(30, 30);
        byte[][] cells = {text("getWin32WindowHandle"), new byte[0], null, null, text("more")};
        assertTrue(NembraStub.execute(cells, canvas));
        assertEquals(handleOf(canvas), readLong(cells[3]));
        assertArrayEquals(text("more"), cells[4]);
    }
}
