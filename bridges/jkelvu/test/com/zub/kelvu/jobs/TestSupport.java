package com.zub.kelvu.jobs;

import java.io.File;

/** Native helpers of the tests (libJKelvuTestSupport.so): the stand-in engine, native threads, the X server. */
final class TestSupport {
    static final int STANDIN_TEXT = 0;
    static final int STANDIN_INT = 1;
    static final int STANDIN_POINTER = 2;

    static {
        System.loadLibrary("JKelvuTestSupport");
    }

    private TestSupport() {}

    /** Opens the print stand-in beside the bridge (first on the library path), the very copy the bridge loads. */
    static void openPrintEngine() {
        String directory = System.getProperty("java.library.path").split(File.pathSeparator)[0];
        String path = new File(directory, "zubprt32.dll").getAbsolutePath();
        if (!openEngine(path)) {
            throw new IllegalStateException("cannot load " + path);
        }
    }

    static native boolean openEngine(String path);

    static native void reset();

    static native void declareProperty(String name, int kind);

    static native String getText(int job, String name);

    static native int getInt(int job, String name);

    static native long getPointer(int job, String name);

    /** Fires the callback stored under `callbackProperty` when `action` runs. */
    static native void scriptCallback(String action, String callbackProperty, int[] values, String text, int capacity);

    static native int lastJob();

    static native String callLog();

    static native void clearLog();

    /** Calls the engine's job export on a thread the VM does not know; its result. */
    static native int callOnNativeThread(String export, int job);

    /** The name of the top-level window that holds the window; null when there is no such window. */
    static native String topLevelName(long window);

    /** {width, height}; null when there is no such window. */
    static native int[] windowSize(long window);
}
