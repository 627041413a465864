#!/usr/bin/env python3
"""Fails on any #include that points up or across the layers.

Foundation < Types < wire encoding (Encoding, then Types/Wire on top of
it) < TransformLib < Platform < Remote < the C library (CDriver) and the
programs (KelSQL, KelLoader), which include none of each other. Configuration
sits on Platform beside Remote: it reads settings, it does not connect. The C
library is built on Remote and Configuration and does not parse SQL. The
programs speak the public API (include/): of Remote they use only the batch
transfer (Remote/DataTransfer), with Configuration and the SQL front end, which
sits above Types. The public headers include only each other, and anything may
include them.
Every include names its folder ("Remote/RemMessage.h"), so each edge shows.

Usage: include_direction_test.py [repository root]  (default: two folders up)
"""
import os
import re
import sys

# Each part, in the order of the layers, with the parts it may include
# besides itself. A part below may be included by anything above it.
LAYERS = {
    "Kelvo": set(),
    "Foundation": {"Kelvo"},
    "Types": {"Kelvo", "Foundation"},
    "Encoding": {"Kelvo", "Foundation", "Types"},
    "TypesWire": {"Kelvo", "Foundation", "Types", "Encoding"},
    "TransformLib": {"Kelvo", "Foundation", "Types", "Encoding", "TypesWire"},
    "Platform": {"Kelvo", "Foundation", "Types", "Encoding", "TypesWire", "TransformLib"},
    "SQL": {"Kelvo", "Foundation", "Types"},
}
LAYERS["Remote"] = {"Platform"} | LAYERS["Platform"]
LAYERS["RemoteDataTransfer"] = {"Remote"} | LAYERS["Remote"]
LAYERS["Configuration"] = {"Platform"} | LAYERS["Platform"]
LAYERS["CDriver"] = {"Remote", "Configuration"} | LAYERS["Remote"]
for program in ("KelSQL", "KelLoader"):
    LAYERS[program] = {"RemoteDataTransfer", "Configuration", "SQL"} | LAYERS["Platform"]

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".cpp", ".c", ".y", ".yy", ".l", ".ll")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def part_of(path):
    """The layer a src/- or include/-relative path belongs to, or None."""
    pieces = path.replace(os.sep, "/").split("/")
    if pieces[0] == "Kelvo":
        return "Kelvo"
    if pieces[:2] == ["Types", "Wire"]:
        return "TypesWire"
    if pieces[:2] == ["Remote", "DataTransfer"]:
        return "RemoteDataTransfer"
    return pieces[0] if pieces[0] in LAYERS else None


def resolve(root, including, name):
    """The part an include reaches, as the compiler finds the file."""
    own = os.path.normpath(os.path.join(os.path.dirname(including), name))
    for base in ("src", "include"):
        top = os.path.join(root, base)
        if os.path.exists(own) and own.startswith(top + os.sep):
            return "Kelvo" if base == "include" else part_of(os.path.relpath(own, top))
    if os.path.exists(os.path.join(root, "include", name)):
        return "Kelvo"
    return part_of(name)  # qualified (or generated): the path names its folder


def qualified(root, name):
    """Whether the include names the file from src/ or include/ (not from its own folder)."""
    return "/" in name or os.path.exists(os.path.join(root, "include", name))


def edges(root):
    for base in ("src", "include"):
        top = os.path.join(root, base)
        for folder, _, files in os.walk(top):
            for file in files:
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file)
                source = "Kelvo" if base == "include" else part_of(os.path.relpath(path, top))
                if source is None:
                    yield path, None, None, "a folder the layers do not place"
                    continue
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if match:
                            target = resolve(root, path, match.group(1))
                            yield f"{path}:{number}", source, target, match.group(1)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    bad = []
    checked = 0
    for where, source, target, name in edges(root):
        checked += 1
        if source is None:
            bad.append(f"{os.path.relpath(where, root)}: {name}")
        elif not qualified(root, name):
            # Only a path with its folder shows (and lets this test see) the edge.
            bad.append(f"{os.path.relpath(where, root)}: unqualified include \"{name}\"")
        elif target is None:
            bad.append(f"{os.path.relpath(where, root)}: \"{name}\" names no part of the layers")
        elif target != source and target not in LAYERS[source]:
            bad.append(f"{os.path.relpath(where, root)}: {source} includes {target} (\"{name}\")")
    for line in bad:
        print(line)
    print(f"{checked} includes checked, {len(bad)} against the layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
