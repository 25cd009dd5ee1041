#!/usr/bin/python3
"""Checks that make_test_fonts.py still makes, byte for byte, the fonts kept
in fonts/ beside it. Exits 77 (skipped) where fontTools is not installed.
Usage: check_test_fonts.py SCRATCH_DIRECTORY"""

import filecmp
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
try:
    import fontTools  # noqa: F401
except ImportError:
    print("fontTools is not installed; the kept fonts are not checked")
    sys.exit(77)
scratch = sys.argv[1]
shutil.rmtree(scratch, ignore_errors=True)
subprocess.run([sys.executable, os.path.join(here, "make_test_fonts.py"), scratch], check=True)
kept = os.path.join(here, "fonts")
names = sorted(os.listdir(kept))
made = sorted(os.listdir(scratch))
if names != made:
    sys.exit("the script makes %s, fonts/ holds %s" % (made, names))
differ = [name for name in names if not filecmp.cmp(os.path.join(kept, name), os.path.join(scratch, name), shallow=False)]
shutil.rmtree(scratch)
if differ:
    sys.exit("make_test_fonts.py no longer makes the kept %s; run it into fonts/ and commit them" % ", ".join(differ))
