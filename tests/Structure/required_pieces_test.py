#!/usr/bin/env python3
"""Fails unless configuring a tree without one of its pieces stops, naming it.

Every folder of src/ that has a CMakeLists.txt, the SQL grammar and each test
folder of tests/ is part of the build: none is picked up only when present. For each
one the test configures a copy of the tree made of links, less that folder,
and expects CMake to fail with the folder's path in its message. The check
runs before any compiler is probed, so each configure takes a moment.

Usage: required_pieces_test.py [repository root] [cmake]
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile


def pieces(root):
    """Each folder that the build must not do without, from the top."""
    found = []
    for top in ("src", "tests"):
        for folder, folders, files in os.walk(os.path.join(root, top)):
            folders.sort()
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            # The test folders' own subfolders are their parent's business.
            if relative.count("/") > 1 and top == "tests":
                continue
            if relative != top and ("CMakeLists.txt" in files or "Grammar.cmake" in files):
                found.append(relative)
    return found


def named(output):
    """The paths that CMake's message says are missing ([] if it says none)."""
    said = " ".join(output.split())  # CMake wraps long messages
    head = "missing from the source tree: "
    if head not in said:
        return []
    listed = said.split(head, 1)[1].split(". ", 1)[0]
    return [path.strip() for path in listed.split(",")]


def linked_tree(root, into, without):
    """A tree at `into` of links to root's entries, with the folder `without`
    left out: only the folders on its path are real."""
    parts = without.split("/")
    source, target = root, into
    for depth, part in enumerate(parts):
        for entry in sorted(os.listdir(source)):
            if entry == part or entry in ("build", ".git") or entry.startswith("build-"):
                continue
            os.symlink(os.path.join(source, entry), os.path.join(target, entry))
        if depth + 1 < len(parts):
            source, target = os.path.join(source, part), os.path.join(target, part)
            os.mkdir(target)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    cmake = sys.argv[2] if len(sys.argv) > 2 else shutil.which("cmake")
    required = pieces(root)
    bad = []
    # The pieces the build is known to have: the search must see them.
    for known in ("src/Foundation", "src/Remote/KelRemote", "src/SQL/grammar", "tests/Structure"):
        if known not in required:
            bad.append(f"{known}: not found among the pieces")

    def configure_without(piece):
        with tempfile.TemporaryDirectory() as scratch:
            tree = os.path.join(scratch, "tree")
            os.mkdir(tree)
            linked_tree(root, tree, piece)
            return subprocess.run([cmake, "-S", tree, "-B", os.path.join(scratch, "build")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    # Each run mostly waits on CMake starting up: a few at a time.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        runs = list(pool.map(configure_without, required))
    for piece, run in zip(required, runs):
        paths = named(run.stdout)
        if run.returncode == 0:
            bad.append(f"{piece}: configure succeeded without it")
        elif not paths:
            bad.append(f"{piece}: configure failed without naming it:\n{run.stdout}")
        elif [path for path in paths if not path.startswith(piece + "/")]:
            bad.append(f"{piece}: the message names other paths: {paths}")
    for line in bad:
        print(line)
    print(f"{len(required)} pieces checked, {len(bad)} faults")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
