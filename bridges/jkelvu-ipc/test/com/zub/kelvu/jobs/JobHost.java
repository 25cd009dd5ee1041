package com.zub.kelvu.jobs;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The job host as a client application starts it: the program beside the bridge, with the queue's
 * name, its worker count, the queue's maximum message size and a logging directory. It finds the
 * stand-in engines on the library path the test runs with (the build's standins/).
 */
final class JobHost {
    /** The build's output directory: the tests run in it. */
    static final Path BIN = Paths.get(System.getProperty("user.dir")).toAbsolutePath();

    static final int MESSAGE_SIZE = 4096;

    static List<String> command(String queueName, int workers, Path logDirectory) {
        return command(queueName, workers, MESSAGE_SIZE, logDirectory);
    }

    static List<String> command(String queueName, int workers, int messageSize, Path logDirectory) {
        List<String> command = new ArrayList<>();
        command.add(BIN.resolve("jobhost").toString());
        command.add(queueName);
        command.add(Integer.toString(workers));
        command.add(Integer.toString(messageSize));
        command.add("0");
        command.add(logDirectory.toString() + File.separator);
        return command;
    }

    /** A host that still runs at the end ends at the VM's exit, through the kill message. */
    static Process start(String queueName, int workers, Path logDirectory) throws IOException {
        return start(queueName, workers, MESSAGE_SIZE, logDirectory);
    }

    static Process start(String queueName, int workers, int messageSize, Path logDirectory) throws IOException {
        ProcessBuilder builder = new ProcessBuilder(command(queueName, workers, messageSize, logDirectory));
        builder.redirectErrorStream(true);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        return builder.start();
    }

    /**
     * A new temporary directory that goes with everything in it at the VM's exit. Lines a host
     * writes after that go to files already gone, which harms nothing.
     */
    static Path temporaryDirectory(String prefix) throws IOException {
        Path directory = Files.createTempDirectory(prefix);
        Runtime.getRuntime().addShutdownHook(new Thread(() -> removeAll(directory.toFile())));
        return directory;
    }

    /** A directory with the logging library and a configuration that writes every line to log.txt. */
    static Path loggingDirectory() throws IOException {
        Path directory = temporaryDirectory("kelvu-ipc-");
        Files.createSymbolicLink(directory.resolve("log4cpp.dll"), BIN.resolve("log4cpp.dll"));
        Files.writeString(
                directory.resolve("log4cpp.properties"),
                "log4cpp.rootCategory=750, capture\n"
                        + "log4cpp.appender.capture=FileAppender\n"
                        + "log4cpp.appender.capture.fileName=" + directory.resolve("log.txt") + "\n"
                        + "log4cpp.appender.capture.layout=PatternLayout\n"
                        + "log4cpp.appender.capture.layout.ConversionPattern=%c %p %m%n\n");
        return directory;
    }

    static void removeAll(File file) {
        File[] children = file.listFiles();
        if (children != null && !Files.isSymbolicLink(file.toPath())) {
            for (File child : children) {
                removeAll(child);
            }
        }
        file.delete();
    }

    /** The log's lines; its texts are Windows-1252 bytes, read one character per byte. */
    static List<String> logLines(Path directory) throws IOException {
        Path file = directory.resolve("log.txt");
        return Files.exists(file) ? Files.readAllLines(file, StandardCharsets.ISO_8859_1) : new ArrayList<>();
    }
}
