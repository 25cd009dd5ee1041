package com.zub.kelvu.jobs;

/** The example in process: libJKelvu.so runs the jobs inside this VM. */
public final class InProcessExample {
    private InProcessExample() {}

    public static void main(String[] args) {
        Example.run("In process, through libJKelvu.so:", job -> NembraStub.execute(job, null));
    }
}
