package com.zub.kelvu.jobs;

/** The Java face of the queue-client bridge, as a client application has it. */
public final class NembraStub {
    static {
        System.loadLibrary("jkelvu-ipc");
    }

    private NembraStub() {}

    public static void setCallbackHandler(Cells.CallbackHandler handler) {
        Cells.setCallbackHandler(handler);
    }

    public static native long createIpcMessageQueue(
            int enable, int maxConcurrent, int maxMessageSize, int maxMessageNumber, String libPath);

    public static native boolean execute(long queue, byte[][] job, Object component);

    public static native String getMqName(long queue);

    public static native boolean resetMq(long queue, int maxMessageSize, int unused);

    /** Called by the library for every engine callback, on the thread that waits in execute. */
    public static boolean callback(byte[][] cells) {
        return Cells.callback(cells);
    }
}
