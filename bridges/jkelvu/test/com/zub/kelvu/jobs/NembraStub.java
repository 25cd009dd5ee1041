package com.zub.kelvu.jobs;

/** The Java face of the in-process bridge, as a client application has it. */
public final class NembraStub {
    static {
        System.loadLibrary("JKelvu");
    }

    /** What a test does with the engine callbacks that reach Java. */
    public interface CallbackHandler {
        boolean onCallback(byte[][] cells);
    }

    private static volatile CallbackHandler handler;

    private NembraStub() {}

    public static void setCallbackHandler(CallbackHandler newHandler) {
        handler = newHandler;
    }

    public static native boolean execute(byte[][] job, Object component);

    public static native boolean setNativeLibPath(String path);

    /** Called by the library for every engine callback, on the job's thread. */
    public static boolean callback(byte[][] cells) {
        CallbackHandler current = handler;
        return current == null || current.onCallback(cells);
    }
}
