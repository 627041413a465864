#!/usr/bin/env python3
"""Reference trees from Python's xml.etree for the XML parser tests.

Reads documents, one hex-encoded document per line, from the file named on
the command line and prints one line per document: the tree as
space-separated tokens (E name, A name value, T text, L tail, / end), every
string hex-encoded; None text or tail counts as empty. A document that
xml.etree rejects prints ERROR.
"""
import sys
import xml.etree.ElementTree as ET


def h(text):
    return (text or "").encode("utf-8").hex() or "-"


def dump(element, out):
    out.append("E " + h(element.tag))
    for name, value in element.attrib.items():
        out.append("A %s %s" % (h(name), h(value)))
    out.append("T " + h(element.text))
    for child in element:
        dump(child, out)
    out.append("L " + h(element.tail))
    out.append("/")


def main():
    with open(sys.argv[1]) as corpus:
        for line in corpus:
            document = bytes.fromhex(line.strip()).decode("utf-8")
            try:
                root = ET.fromstring(document)
            except ET.ParseError:
                print("ERROR")
                continue
            out = []
            dump(root, out)
            print(" ".join(out))


if __name__ == "__main__":
    main()
