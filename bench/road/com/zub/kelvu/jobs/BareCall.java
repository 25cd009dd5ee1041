package com.zub.kelvu.jobs;

/**
 * A native method that does nothing, with the signature of a job through a bridge: what the VM
 * alone costs for a call from Java into native code and back.
 */
final class BareCall {
    static {
        System.loadLibrary("road_bench_bare");
    }

    private BareCall() {}

    static native boolean execute(byte[][] cells, Object callback);
}
