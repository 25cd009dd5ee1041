package com.zub.kelvu.jobs;

/** The Java face of the in-process bridge, as a client application has it. */
public final class NembraStub {
    static {
        System.loadLibrary("JKelvu");
    }

    private NembraStub() {}

    public static void setCallbackHandler(Cells.CallbackHandler handler) {
        Cells.setCallbackHandler(handler);
    }

    public static native boolean execute(byte[][] job, Object component);

    public static native boolean setNativeLibPath(String path);

    /** Called by the library for every engine callback, on the job's thread. */
    public static boolean callback(byte[][] cells) {
        return Cells.callback(cells);
    }
}
