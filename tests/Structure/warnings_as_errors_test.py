#!/usr/bin/env python3
"""Fails when a warning can stop a build that a user or a packager makes.

A tree configured as they configure it (plain cmake, here a Release build)
compiles without -Werror, so a warning another compiler or optimisation level
finds (gcc 12 at -O3 has false ones in std::string concatenation) does not
stop the build. The trees of CI, configured by scripts/build.sh with
KELVO_WERROR, keep warnings as errors. Configures only: compile_commands.json
says how each file would be compiled.

Usage: warnings_as_errors_test.py [repository root] [cmake]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def commands(root, cmake, scratch, options):
    """Each project source file's compile command under those options."""
    build = os.path.join(scratch, "build")
    run = subprocess.run([cmake, "-S", root, "-B", build, "-G", "Ninja", "-DKELVO_BUILD_TESTS=OFF",
                          "-DKELVO_BUILD_BENCH=OFF"] + options,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        raise RuntimeError("configure %s failed:\n%s" % (options, run.stdout))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    src = os.path.join(root, "src") + os.sep
    return {e["file"]: e["command"].split() for e in entries if e["file"].startswith(src)}


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    cmake = sys.argv[2] if len(sys.argv) > 2 else shutil.which("cmake")
    bad = []
    with tempfile.TemporaryDirectory() as scratch:
        found = commands(root, cmake, scratch, ["-DCMAKE_BUILD_TYPE=Release"])
        if not found:
            bad.append("no source file of src/ among the compile commands")
        for source, command in sorted(found.items()):
            if [flag for flag in command if flag.startswith("-Werror")]:
                bad.append("%s: compiled with -Werror" % os.path.relpath(source, root))
    for line in bad[:20]:
        print(line)
    print("%d faults" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
