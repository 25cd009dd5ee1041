package com.zub.kelvu.jobs;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * The job host as a client application starts it: the program beside the bridge, with the queue's
 * name, its worker count, the queue's maximum message size and a logging directory. The stand-in
 * engine inside it is set up through the preloaded script library.
 */
final class JobHost {
    /** The build's output directory: the tests run in it. */
    static final Path BIN = Paths.get(System.getProperty("user.dir")).toAbsolutePath();

    static final int MESSAGE_SIZE = 4096;

    /** A callback the engine fires when a job of the handle prints (after ActivateCallback). */
    static final String FIELD_CALLBACK = "ZubPrJobPrint,FieldAnalyzeCallback,7,Feldinhalt,0";
    static final String REC_CALLBACK = "ZubPrJobPrint,FormularCallback,4,Alt,32";

    private final Process process;

    private JobHost(Process process) {
        this.process = process;
    }

    /** The environment that sets the engine up inside the host; its call log goes to callLog. */
    static void script(Map<String, String> environment, String callbacks, Path callLog) {
        environment.put("LD_PRELOAD", BIN.resolve("libIpcEngineScript.so").toString());
        environment.put("KELVU_SCRIPT_ENGINE", BIN.resolve("zubprt32.dll").toString());
        environment.put("KELVU_SCRIPT_KINDS", "Copies=1");
        environment.put("KELVU_SCRIPT_CALLBACKS", callbacks);
        if (callLog != null) {
            environment.put("KELVU_SCRIPT_LOG", callLog.toString());
        }
    }

    static List<String> command(String queueName, int workers, Path logDirectory) {
        List<String> command = new ArrayList<>();
        command.add(BIN.resolve("jobhost").toString());
        command.add(queueName);
        command.add(Integer.toString(workers));
        command.add(Integer.toString(MESSAGE_SIZE));
        command.add("0");
        command.add(logDirectory.toString() + File.separator);
        return command;
    }

    static JobHost start(String queueName, int workers, Path logDirectory) throws IOException {
        ProcessBuilder builder = new ProcessBuilder(command(queueName, workers, logDirectory));
        script(builder.environment(), FIELD_CALLBACK, null);
        builder.redirectErrorStream(true);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        return new JobHost(builder.start());
    }

    boolean isRunning() {
        return process.isAlive();
    }

    /** The exit code, or null while it still runs after the time given. */
    Integer waitFor(long milliseconds) throws InterruptedException {
        return process.waitFor(milliseconds, TimeUnit.MILLISECONDS) ? process.exitValue() : null;
    }

    /** A directory with the logging library and a configuration that writes every line to log.txt. */
    static Path loggingDirectory() throws IOException {
        Path directory = Files.createTempDirectory("kelvu-ipc-");
        // Lines written after the hook go to files already gone, which harms nothing.
        Runtime.getRuntime().addShutdownHook(new Thread(() -> removeAll(directory.toFile())));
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

    static List<String> logLines(Path directory) throws IOException {
        Path file = directory.resolve("log.txt");
        return Files.exists(file) ? Files.readAllLines(file) : new ArrayList<>();
    }
}
