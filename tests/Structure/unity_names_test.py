#!/usr/bin/env python3
"""Fails where two test sources of one folder define a function of one name.

The test programs compile a batch of their sources as one unit, so two
file-local helpers of one name meet there: the same signature stops the
compile, but another one is an overload, and a call may quietly reach the
other file's helper. Names brought in by `using X::name;` count as the file's
own unless every file names the same X::name.

Usage: unity_names_test.py [repository root]  (default: two folders up)
"""
import os
import re
import sys

# A definition begins in the first column: a type, then the name and its
# parameters, and no semicolon on the line (a declaration or a call has one).
DEFINITION = re.compile(r"^(?!return\b|else\b|using\b|typedef\b)[A-Za-z_][\w:<>,\s*&]*[\s*&](\w+)\s*\([^;]*$")
IMPORT = re.compile(r"^using\s+([\w:]+::(\w+))\s*;")


def names_of(path):
    defined, imported = set(), {}
    with open(path, encoding="utf-8") as source:
        for line in source:
            match = DEFINITION.match(line)
            if match and match.group(1) not in ("operator", "main"):
                defined.add(match.group(1))
            match = IMPORT.match(line)
            if match:
                imported[match.group(2)] = match.group(1)
    return defined, imported


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    tests = os.path.join(root, "tests")
    problems = []
    for folder, _, files in sorted(os.walk(tests)):
        owners = {}
        for name in sorted(f for f in files if f.endswith(".cpp")):
            defined, imported = names_of(os.path.join(folder, name))
            for function in defined:
                owners.setdefault(function, []).append((name, None))
            for function, qualified in imported.items():
                owners.setdefault(function, []).append((name, qualified))
        for function, where in sorted(owners.items()):
            if len(where) > 1 and (any(q is None for _, q in where) or len({q for _, q in where}) > 1):
                files_named = ", ".join(sorted({f for f, _ in where}))
                problems.append(f"{os.path.relpath(folder, root)}: {function} in {files_named}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
