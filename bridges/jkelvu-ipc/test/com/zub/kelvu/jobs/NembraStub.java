package com.zub.kelvu.jobs;

/** The Java face of the queue-client bridge, as a client application has it. */
public final class NembraStub {
    static {
        System.loadLibrary("jkelvu-ipc");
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

    public static native long createIpcMessageQueue(
            int enable, int maxConcurrent, int maxMessageSize, int maxMessageNumber, String libPath);

    public static native boolean execute(long queue, byte[][] job, Object component);

    public static native String getMqName(long queue);

    public static native boolean resetMq(long queue, int maxMessageSize, int unused);

    /** Called by the library for every engine callback, on the thread that waits in execute. */
    public static boolean callback(byte[][] cells) {
        CallbackHandler current = handler;
        return current == null || current.onCallback(cells);
    }
}
