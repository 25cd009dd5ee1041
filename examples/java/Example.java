package com.zub.kelvu.jobs;

import static com.zub.kelvu.jobs.Cells.job;
import static com.zub.kelvu.jobs.Cells.longCell;
import static com.zub.kelvu.jobs.Cells.readLong;
import static com.zub.kelvu.jobs.Cells.readText;
import static com.zub.kelvu.jobs.Cells.text;

/**
 * The jobs of the example, the same on both roads: a handle on the print engine, a property
 * written and read back, the engine's version through a function called by name, and a print
 * whose engine callback Java serves. The engine is the stand-in, whose "StandIn." properties
 * make it fire a callback and show what it saw.
 */
final class Example {
    /** How a road runs one job. */
    interface Road {
        boolean execute(byte[][] job);
    }

    private final Road road;

    private Example(Road road) {
        this.road = road;
    }

    private boolean run(String what, byte[][] job) {
        boolean result = road.execute(job);
        System.out.printf("  %-58s -> %s%n", what, result);
        return result;
    }

    private boolean set(long handle, String name, String value) {
        return run("set " + name + " = \"" + value + "\"",
                job("setStringProperty", handle, "format", text(name), text(value)));
    }

    private String get(long handle, String type, String name) {
        byte[][] cells = job("get" + type + "Property", handle, "format", text(name), new byte[0]);
        run("get " + name, cells);
        return type.equals("String") ? readText(cells[4]) : String.format("0x%08x", readLong(cells[4]));
    }

    static void run(String title, Road road) {
        System.out.println(title);
        new Example(road).jobs();
    }

    private void jobs() {
        byte[][] cells = job("getNewHandle", 0, "format", new byte[0]);
        run("getNewHandle on the print engine (\"format\")", cells);
        long handle = readLong(cells[3]);
        System.out.println("    handle " + handle);

        set(handle, "Title", "Rechnung");
        System.out.println("    Title reads \"" + get(handle, "String", "Title") + "\"");

        set(handle, "CWRFunction", "CWRPrintGetVersion");
        System.out.println("    engine version " + get(handle, "Int", "CWRExecute"));

        // The stand-in fires the record callback whenever a job of a handle that asks for it prints.
        set(0, "StandIn.Script", "ZubPrJobPrint;FormularCallback;values=4;text=Alt;capacity=32");
        set(0, "StandIn.ClearLog", "");
        set(handle, "ActivateCallback", "RecCallback");
        NembraStub.setCallbackHandler(callback -> {
            System.out.printf("    callback %s for handle %d: field %d holds \"%s\", answering \"Neu\"%n",
                    readText(callback[2]), readLong(callback[1]), readLong(callback[5]), readText(callback[6]));
            callback[6] = text("Neu");
            callback[7] = longCell(3);
            return true;
        });
        set(handle, "CWRFunction", "CWRPrint");
        run("setLongProperty CWRExecute: print", job("setLongProperty", handle, "format", text("CWRExecute"),
                longCell(0)));
        NembraStub.setCallbackHandler(null);
        for (String line : get(0, "String", "StandIn.CallLog").split("\n")) {
            if (line.startsWith("callback")) {
                System.out.println("    the engine saw: " + line);
            }
        }

        run("releaseHandle", job("releaseHandle", handle, "format"));
    }
}
