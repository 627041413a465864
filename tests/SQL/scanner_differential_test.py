#!/usr/bin/env python3
"""Differential test of the SQL scanner against its reference rules.

Runs the same dump program built over the scanner and over the reference
rules (reference/KeywordRulesScanner.l, one flex rule per keyword) on the
parse corpus, the fuzz corpora, every fixed word of the rules in several
spellings and contexts, seeded random edits of corpus statements, and short
texts placed across the scanner's 64 KiB read; then, read as Shift_JIS and
as Big5, edits with characters whose second byte is an ASCII byte and long
quoted bodies and comments of them. Tokens,
values, offsets, source lengths and error texts (with their carets) must be
the same, byte for byte.

usage: scanner_differential_test.py SCANNER_DUMP REFERENCE_DUMP
"""
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def corpus_texts():
    texts = []
    corpus = os.path.join(HERE, "corpus")
    for name in sorted(os.listdir(corpus)):
        if name.endswith(".sql"):
            data = read(os.path.join(corpus, name))
            texts.append(data)
            texts.extend(r.strip(b"\n") for r in data.split(b"\n@@\n") if r.strip())
    for folder in ("scanner", "parse_statement"):
        path = os.path.join(SOURCE, "fuzz", "corpus", folder)
        for name in sorted(os.listdir(path)):
            texts.append(read(os.path.join(path, name)))
    return texts


def word_texts():
    rules = read(os.path.join(HERE, "reference", "KeywordRulesScanner.l")).decode()
    words = sorted(set(re.findall(r"\b[A-Z][A-Z0-9_]+\b", rules.split("%%")[1])))
    texts = []
    for word in words:
        mixed = "".join(c.lower() if i % 2 else c for i, c in enumerate(word))
        for form in (word, word.lower(), mixed, word + "x", word[:-1], "_" + word,
                     word + "1", word + "$", word + " (", "\n" + word + "\n", word + "\t(x)",
                     "/*+ " + word + " x */", "help " + word + ", " + word, "select " + word + ";",
                     word + "'a'", word + "\"q\"", word + " in ", word + "  partition",
                     word + "\xe9"):
            texts.append(form.encode("latin-1"))
    return texts


EDITS = [b"'", b"''", b'"', b"`", b"[", b"]", b"/*", b"*/", b"/*+", b"--", b"\n", b"\r", b"\t",
         b" ", b",", b";", b"(", b")", b"{", b"}", b"0", b"1.5", b"2e", b"0x1F", b"\\", b"!",
         b"!!", b"\xc3\xa9", b"\x80", b"?", b"N'", b"{d '", b"{ts '", b"{fn ", b"{oj ", b"#",
         b"$", b"&", b"_", b"help ", b"not ", b"show ", b"create ", b"1K"]


# Short texts that the scanner's 64 KiB read may cut anywhere.
SNIPPETS = [b"\n  HELP SELECT;\n", b"\n \t helper, help_text\n", b"x\r\n help x;", b"'ab''c'  'd' ",
            b"12.5e 0x1F 1e+ 10KB", b"not \n in storE In (", b"/* a /* b */ */ -- c\n", b"\"q\"\"\" `b` [c]]]",
            b"{ts '2020-01-01'} {fn x}", b"/*+ ORDERED x */ DELIMITER $$ ", b"12"]


def boundary_texts():
    texts = []
    for snippet in SNIPPETS:
        for at in range(65536 - 24, 65536 + 4):
            # A line comment (skipped) puts the snippet at `at`.
            texts.append(b"--" + b"x" * (at - 3) + b"\n" + snippet)
    return texts


# Characters whose second byte is an ASCII byte ('\\', ']', '`', '[', '{', '|'),
# and a lone first byte, in the code pages the scanner reads character by
# character.
SECOND_BYTES = {
    "SHIFT_JIS": [b"\x95\x5c", b"\x97\x5d", b"\x93\x60", b"\x8f\x5b", b"\x83\x7b", b"\x83\x7c",
                  b"\x81"],
    "BIG5": [b"\xb3\x5c", b"\xa4\x5d", b"\xa4\x60", b"\xa4\x5b", b"\xa4\x7b", b"\xa4"],
}


def long_texts(pairs):
    """Quoted bodies and comments of the pairs, long enough that the scanner
    takes them from the text in one step."""
    texts = []
    for opener, closer in ((b"'", b"'"), (b"N'", b"'"), (b'"', b'"'), (b"`", b"`"), (b"[", b"]"),
                           (b"/*", b"*/"), (b"{d '", b"'}")):
        for pair in pairs:
            body = pair * 9000
            texts.append(b"select " + opener + body + closer + b" x;")
            texts.append(b"select " + opener + body + closer + closer + body + closer + b" x;")
            texts.append(b"select " + opener + b"\\" + body + closer + b" x;")
            texts.append(b"select " + opener + b"a" + body)
            # A long run that ends at a character: its second byte is no stop.
            texts.append(b"select " + opener + b"x" * 17000 + pair + closer + closer + b"y" + closer + b" x;")
    return texts


def mutations(texts, count, seed, edits=None):
    edits = edits or EDITS
    rng = random.Random(seed)
    statements = [t for t in texts if 0 < len(t) < 4000]
    out = []
    for _ in range(count):
        text = bytearray(rng.choice(statements))
        for _ in range(rng.randint(1, 4)):
            at = rng.randint(0, len(text))
            kind = rng.random()
            if kind < 0.5:
                text[at:at] = rng.choice(edits)
            elif kind < 0.8:
                del text[at:at + rng.randint(1, 8)]
            else:
                text = text[:at]
        out.append(bytes(text))
    return out


def run(program, records_path, charset=None):
    result = subprocess.run([program, records_path] + ([charset] if charset else []),
                            stdout=subprocess.PIPE, check=True)
    return result.stdout.split(b"\n== ")


def compare(scanner, reference, texts, charset=None):
    """Prints the first differences; returns how many texts differ."""
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "records")
        with open(path, "wb") as f:
            for text in texts:
                f.write(b"%d\n" % len(text))
                f.write(text)
        ours, theirs = run(scanner, path, charset), run(reference, path, charset)
    failures = 0
    for index, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            failures += 1
            if failures <= 5:
                print("record %d differs: %r" % (index, texts[index][:300]))
                for line_a, line_b in zip(a.split(b"\n"), b.split(b"\n")):
                    if line_a != line_b:
                        print("  scanner:   %r\n  reference: %r" % (line_a, line_b))
                        break
    if len(ours) != len(theirs) or len(ours) != len(texts):
        print("record counts differ: %d, %d, %d" % (len(ours), len(theirs), len(texts)))
        failures += 1
    print("%d texts in 3 modes%s, %d differ" % (len(texts), " in " + charset if charset else "",
                                               failures))
    return failures


def main():
    scanner, reference = sys.argv[1], sys.argv[2]
    texts = corpus_texts()
    texts += word_texts()
    failures = compare(scanner, reference,
                       texts + mutations(texts, 6000, 20261214) + boundary_texts() +
                       long_texts([b"ab", b"\xc3\xa9", b"*/*", b"/", b"**"]))
    for charset, pairs in SECOND_BYTES.items():
        local = mutations(texts, 2000, 20261215, EDITS + pairs * 4) + long_texts(pairs)
        failures += compare(scanner, reference, local, charset)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
