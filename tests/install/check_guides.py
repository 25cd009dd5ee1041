#!/usr/bin/env python3
"""Runs the programs of the guides against an installed prefix, as a reader
would: the code blocks named by a file name (```java Hello.java) are written
out, built as the guide says, run, and their output checked with tools of
others (poppler, Ghostscript).

    check_guides.py java <docs directory> <prefix> <scratch directory>
    check_guides.py renderer <docs directory> <prefix> <scratch directory>
"""
import os
import re
import shutil
import subprocess
import sys

GUIDE_PREFIX = "/opt/kelvu"


def blocks(guide):
    """The named code blocks of a guide: {file name: text}."""
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    return dict(re.findall(r"^```\w+ (\S+)\n(.*?)^```$", text, re.S | re.M)), text


def write_blocks(named, directory):
    os.makedirs(directory, exist_ok=True)
    for name, body in named.items():
        with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
            f.write(body)


def run(command, cwd, env=None):
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        sys.exit("%s failed (%d):\n%s%s" % (" ".join(command), done.returncode, done.stdout, done.stderr))
    return done.stdout


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    return directory


def check_java(docs, prefix, scratch):
    named, _ = blocks(os.path.join(docs, "java.md"))
    work = fresh(scratch)
    write_blocks(named, work)
    sources = sorted(name for name in named if name.endswith(".java"))
    if "NembraStub.java" not in sources or "Hello.java" not in sources:
        sys.exit("java.md lacks NembraStub.java or Hello.java: %s" % sources)
    run(["javac", "-Xlint:all", "-Werror", "-d", "classes"] + sources, work)
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    output = run(["java", "-cp", "classes", "com.zub.kelvu.jobs.Hello", prefix], work, env)
    expected = ['in process: Title is "Rechnung"', 'out of process: Title is "Rechnung"']
    if output.splitlines() != expected:
        sys.exit("Hello printed %r, not %r" % (output, expected))


def ppm_pixel(path, x, y):
    """The (r, g, b) of one pixel of a binary PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    # The header: "P6", width, height, maximum value, with "#" comments between.
    fields = re.match(rb"P6(?:\s+(?:#[^\n]*\n\s*)*(\d+)){3}\s", data)
    header = re.findall(rb"\d+", re.sub(rb"#[^\n]*\n", b"", data[2:fields.end()]))
    width = int(header[0])
    start = fields.end() + 3 * (y * width + x)
    return tuple(data[start:start + 3])


def expect_colour(path, x, y, colour, what):
    pixel = ppm_pixel(path, x, y)
    if any(abs(a - b) > 8 for a, b in zip(pixel, colour)):
        sys.exit("%s: pixel (%d, %d) of %s is %s, not %s" % (what, x, y, path, pixel, colour))


def guide_command(text, program, prefix):
    """The guide's compile line, made for the program and the prefix."""
    line = next(l.strip() for l in text.splitlines() if l.strip().startswith("g++ "))
    line = line.replace(GUIDE_PREFIX, prefix).replace("draw_page", program)
    return ["/bin/sh", "-c", line]


def check_renderer(docs, prefix, scratch):
    named, text = blocks(os.path.join(docs, "renderer.md"))
    work = fresh(scratch)
    write_blocks(named, work)
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    env.pop("LD_LIBRARY_PATH", None)

    # The first program with pkg-config, as the guide's compile line says.
    run(guide_command(text, "draw_page", prefix), work, env)
    output = run(["./draw_page", "page.pdf"], work, env)
    if output.strip() != "page.pdf: no error has occurred":
        sys.exit("draw_page printed %r" % output)
    info = run(["pdfinfo", "page.pdf"], work)
    if not re.search(r"Pages:\s+1\b", info) or "595 x 842 pts" not in info:
        sys.exit("page.pdf is not one A4 page:\n" + info)
    # y grows downward from the page box's corner: the rectangle 72 points
    # from the top left, nothing at the bottom left.
    run(["pdftoppm", "-r", "72", "-singlefile", "page.pdf", "page"], work)
    expect_colour(os.path.join(work, "page.ppm"), 100, 100, (26, 102, 204), "the rectangle")
    expect_colour(os.path.join(work, "page.ppm"), 100, 770, (255, 255, 255), "below the rectangle")
    expect_colour(os.path.join(work, "page.ppm"), 420, 400, (204, 26, 26), "the ellipse's right edge")

    # The same program with CMake and the guide's CMakeLists.txt.
    run(["cmake", "-S", ".", "-B", "build", "-DCMAKE_PREFIX_PATH=" + prefix], work, env)
    run(["cmake", "--build", "build"], work, env)
    output = run([os.path.join("build", "draw_page"), "cmake.pdf"], work, env)
    if output.strip() != "cmake.pdf: no error has occurred":
        sys.exit("draw_page built by CMake printed %r" % output)

    # Printing onto a PostScript stream, rendered by Ghostscript.
    run(guide_command(text, "print_page", prefix), work, env)
    run(["./print_page", "printed.ps"], work, env)
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72",
         "-sOutputFile=printed.ppm", "printed.ps"], work)
    expect_colour(os.path.join(work, "printed.ppm"), 100, 100, (0, 0, 255), "the printed rectangle")
    expect_colour(os.path.join(work, "printed.ppm"), 100, 300, (255, 255, 255), "below the printed rectangle")


if __name__ == "__main__":
    which, docs, prefix, scratch = sys.argv[1:5]
    {"java": check_java, "renderer": check_renderer}[which](docs, prefix, scratch)
