package com.zub.kelvu.jobs;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;

/**
 * Job and callback elements in the encodings of the argument cells, and what
 * a test does with the engine callbacks that reach Java (for both bridges).
 */
final class Cells {
    private Cells() {}

    /** What a test does with the engine callbacks that reach Java. */
    interface CallbackHandler {
        boolean onCallback(byte[][] cells);
    }

    private static volatile CallbackHandler callbackHandler;

    static void setCallbackHandler(CallbackHandler handler) {
        callbackHandler = handler;
    }

    /** The answer to one engine callback: go on when no handler is set. */
    static boolean callback(byte[][] cells) {
        CallbackHandler current = callbackHandler;
        return current == null || current.onCallback(cells);
    }

    static byte[] text(String value) {
        return value.getBytes(StandardCharsets.ISO_8859_1);
    }

    /** A long cell: 8 bytes, big-endian. */
    static byte[] longCell(long value) {
        return ByteBuffer.allocate(8).putLong(value).array();
    }

    /** An int cell: 4 bytes, big-endian. */
    static byte[] intCell(int value) {
        return ByteBuffer.allocate(4).putInt(value).array();
    }

    static long readLong(byte[] cell) {
        if (cell == null || cell.length != 8) {
            throw new AssertionError("not a long cell: " + (cell == null ? "null" : cell.length + " bytes"));
        }
        return ByteBuffer.wrap(cell).getLong();
    }

    static String readText(byte[] cell) {
        return new String(cell, StandardCharsets.ISO_8859_1);
    }

    /** job code, handle, job ident, then the rest. */
    static byte[][] job(String code, long handle, String ident, byte[]... rest) {
        byte[][] cells = new byte[3 + rest.length][];
        cells[0] = text(code);
        cells[1] = longCell(handle);
        cells[2] = text(ident);
        System.arraycopy(rest, 0, cells, 3, rest.length);
        return cells;
    }
}
