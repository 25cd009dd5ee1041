package com.zub.kelvu.jobs;

/**
 * NembraStub as a client application that uses both roads may have it: every native of both
 * bridges, the two execute overloads among them, in one class. The caller chooses which bridge
 * libraries are loaded; the natives of a library that is not loaded stay unbound.
 */
public final class NembraStub {
    private NembraStub() {}

    /** Loads the bridge libraries, in this order, for this class's loader. */
    public static void load(String... libraries) {
        for (String library : libraries) {
            System.loadLibrary(library);
        }
    }

    public static void setCallbackHandler(Cells.CallbackHandler handler) {
        Cells.setCallbackHandler(handler);
    }

    // In process (libJKelvu.so).
    public static native boolean execute(byte[][] job, java.awt.Component component);

    public static native boolean setNativeLibPath(String path);

    // Over the queue (libjkelvu-ipc.so).
    public static native long createIpcMessageQueue(
            int enable, int maxConcurrent, int maxMessageSize, int maxMessageNumber, String libPath);

    public static native boolean execute(long queue, byte[][] job, Object component);

    public static native String getMqName(long queue);

    public static native boolean resetMq(long queue, int maxMessageSize, int unused);

    /** Called by either library for every engine callback. */
    public static boolean callback(byte[][] cells) {
        return Cells.callback(cells);
    }
}
