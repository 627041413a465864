#!/usr/bin/env python3
"""Reference matches from Python's fnmatch for the directory scanner tests.

Usage: fnmatch_reference.py DIRECTORY PATTERN...
Prints, for each pattern, one line: the names in DIRECTORY that
fnmatch.fnmatchcase matches, sorted and separated by "/" (an empty line when
none match).
"""
import fnmatch
import os
import sys


def main():
    names = sorted(os.listdir(sys.argv[1]))
    for pattern in sys.argv[2:]:
        print("/".join(n for n in names if fnmatch.fnmatchcase(n, pattern)))


if __name__ == "__main__":
    main()
