package com.zub.kelvu.jobs;

/** NembraStub of a client that serves no engine callbacks: it has no method callback. */
public final class NembraStub {
    static {
        System.loadLibrary("JKelvu");
    }

    private NembraStub() {}

    public static native boolean execute(byte[][] job, Object component);

    public static native boolean setNativeLibPath(String path);
}
