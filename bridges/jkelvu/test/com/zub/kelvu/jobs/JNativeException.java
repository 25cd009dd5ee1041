package com.zub.kelvu.jobs;

/** What the bridge throws when its native code fails unexpectedly. */
public class JNativeException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public JNativeException(String message) {
        super(message);
    }
}
