package com.zub.kelvu.jobs;

import static org.junit.Assert.assertNull;
import static org.junit.Assert.fail;

import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import org.junit.Test;

/**
 * One NembraStub that declares the natives of both bridges, in one VM: with each library alone
 * and with both in either order. Each round has a class loader of its own, as an application
 * server gives a client; a loader that is dropped must be collected, which unloads its libraries,
 * so that the next round can load them again. The in-process library stays all the same, with
 * its handle manager and the containers that clients left.
 */
public class OneClassTest {
    private static final URL STUB_JAR = url(System.getenv("KELVU_STUB_JAR"));
    private static final long WAIT_MILLIS = 30_000;

    private static URL url(String path) {
        try {
            return Paths.get(path).toUri().toURL();
        } catch (Exception e) {
            throw new IllegalStateException("KELVU_STUB_JAR: " + path, e);
        }
    }

    /** The in-process handle that the last round's client left unreleased. */
    private long kept;

    /** Runs Roads.run in a new loader; the loader, for the caller to drop. */
    private WeakReference<ClassLoader> runInOwnLoader(String... libraries) throws Exception {
        URLClassLoader loader = new URLClassLoader(new URL[] {STUB_JAR}, ClassLoader.getPlatformClassLoader());
        try {
            long left = (Long) Class.forName("com.zub.kelvu.jobs.Roads", true, loader)
                    .getMethod("run", String[].class, long.class)
                    .invoke(null, libraries, kept);
            if (left != 0) {
                kept = left;
            }
        } catch (InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof Error error) {
                throw error;
            }
            throw (Exception) cause;
        } finally {
            loader.close();
        }
        return new WeakReference<>(loader);
    }

    /** Collects until the loader is gone; the VM then unloads its libraries. */
    private static void collect(WeakReference<ClassLoader> loader) throws Exception {
        long end = System.currentTimeMillis() + WAIT_MILLIS;
        while (loader.get() != null && System.currentTimeMillis() < end) {
            System.gc();
            Thread.sleep(20);
        }
        assertNull("the dropped class loader is still reachable", loader.get());
    }

    /** A round whose libraries the last loader's unloading still holds is tried again. */
    private WeakReference<ClassLoader> round(String... libraries) throws Exception {
        long end = System.currentTimeMillis() + WAIT_MILLIS;
        for (;;) {
            try {
                return runInOwnLoader(libraries);
            } catch (UnsatisfiedLinkError e) {
                if (e.getMessage() == null || !e.getMessage().contains("already loaded in another classloader")
                        || System.currentTimeMillis() > end) {
                    throw e;
                }
                System.gc();
                Thread.sleep(20);
            }
        }
    }

    @Test
    public void eachLibraryBindsItsOwnNativesAloneAndTogether() throws Exception {
        String[][] rounds = {
            {"JKelvu"}, {"jkelvu-ipc"}, {"JKelvu", "jkelvu-ipc"}, {"jkelvu-ipc", "JKelvu"},
        };
        for (String[] libraries : rounds) {
            String name = String.join(" then ", libraries);
            try {
                collect(round(libraries));
            } catch (AssertionError e) {
                fail(name + ": " + e.getMessage());
            }
        }
    }
}
