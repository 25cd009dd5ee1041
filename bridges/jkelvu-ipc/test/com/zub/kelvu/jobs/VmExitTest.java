package com.zub.kelvu.jobs;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** The end of a client's VM ends its job host through the kill message and leaves nothing behind. */
public class VmExitTest {
    private Path exitFile;

    @Before
    public void makeFile() throws IOException {
        exitFile = Files.createTempFile("kelvu-ipc-exit-", "");
        Files.delete(exitFile);
    }

    @After
    public void removeFile() throws IOException {
        Files.deleteIfExists(exitFile);
    }

    private static String read(Path file) throws Exception {
        for (int i = 0; i < 200 && !Files.exists(file); ++i) {
            Thread.sleep(100);
        }
        // The shell may still be writing the line it created the file for.
        Thread.sleep(100);
        return Files.exists(file) ? Files.readString(file, StandardCharsets.UTF_8).trim() : "(no file)";
    }

    /** Runs the probe with the argument; the queue's name it printed. */
    private static String runProbe(String argument, int seconds) throws Exception {
        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        ProcessBuilder builder = new ProcessBuilder(java, "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", System.getProperty("java.class.path"),
                ExitProbe.class.getName(), argument);
        builder.redirectErrorStream(true);
        Process probe = builder.start();
        boolean ended = probe.waitFor(seconds, TimeUnit.SECONDS);
        if (!ended) {
            probe.destroyForcibly().waitFor();
        }
        String output = new String(probe.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue("the probe ended within " + seconds + " s: " + output, ended);
        assertEquals(output, 0, probe.exitValue());
        assertFalse(output, output.contains("WARNING in native method"));
        String name = output.lines().findFirst().orElse("");
        assertTrue(output, name.startsWith("jkelvuMQ"));
        return name;
    }

    private static List<String> sharedObjectsNamed(String name) throws IOException {
        try (Stream<Path> shared = Files.list(Paths.get("/dev/shm"))) {
            return shared.map(path -> path.getFileName().toString()).filter(file -> file.contains(name)).toList();
        }
    }

    @Test
    public void hostEndsWithZeroAndTheQueueIsGone() throws Exception {
        String name = runProbe(exitFile.toString(), 60);
        assertEquals("the host's exit code", "0", read(exitFile));
        assertEquals(List.of(), sharedObjectsNamed(name));
    }

    @Test
    public void aVmWhoseQueueIsFullWithoutHostEndsAndLeavesNothing() throws Exception {
        String name = runProbe("--full-queue", 20);
        assertEquals(List.of(), sharedObjectsNamed(name));
    }
}
