#!/usr/bin/env python3
"""Fails when a test reads what the test peer received other than through
the settled readers: PeerProcess in tests/Remote/Connection/PeerFixture.h
(C++) and in tests/peer/peerproc.py (Python). Their reads wait until the
peer has logged everything its clients sent; a test that opens the
transcript or the peer's SQLite file itself, or starts a peer of its own
with a transcript, can read before the peer has caught up.

Usage: peer_reads_test.py [repository root]  (default: two folders up)
"""
import os
import re
import sys

HELPERS = {"tests/Remote/Connection/PeerFixture.h", "tests/peer/peerproc.py", "tests/Structure/peer_reads_test.py"}
# The peer itself writes the transcript and the file.
SKIPPED_FOLDERS = {"tests/peer/kelpeer"}
SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".py", ".sh")

RULES = [
    (re.compile(r"\btranscriptPath\b"), "the transcript's path is the fixture's own; use transcript()/requests()"),
    (re.compile(r"--transcript\b"), "a peer started with a transcript outside PeerProcess"),
    (re.compile(r"\.jsonl\b"), "a transcript file named outside PeerProcess"),
    (re.compile(r"\._?transcript\b\s*[),]"), "the transcript's path handed to a reader; use records()/transcript_text()"),
    (re.compile(r"db\.sqlite\b"), "the peer's SQLite file named outside PeerProcess; use sql()"),
    (re.compile(r"\bwait_?[Ff]or\s*\(\s*(?:dir|\{\s*\"\\\"dir)"), "a polling read of the transcript"),
]

# Lines each rule must and must not flag, so that a rule that no longer
# matches anything shows here rather than passing quietly.
EXAMPLES = [
    ("std::ifstream in(peer.transcriptPath);", True),
    ('cmd = [PEER, "--transcript", path]', True),
    ('os.path.join(directory, "transcript.jsonl")', True),
    ("with open(self.transcript) as lines:", True),
    ('with open(peer.transcript, encoding="utf-8") as f:', True),
    ('database = os.path.join(peer.dir, "db.sqlite")', True),
    ('peer.waitFor({"\\"dir\\": \\"request\\"", "CloseConnection"})', True),
    ('peer.wait_for(dir="event", event="login-failed")', True),
    ('peer.records(dir="request", name="Commit")', False),
    ('EXPECT_EQ(1u, peer.requestCount("CloseStatement"));', False),
    ('auto lines = peer.transcript({"\\"dir\\": \\"reply\\""});', False),
    ("// the password is an ordinary pair (hidden in the transcript)", False),
    ("self.assertNotIn(\"tiger\", peer.transcript_text())", False),
    ('ASSERT_TRUE(tmux.waitFor("SQL>"));', False),
]


def flagged(line):
    return [why for rule, why in RULES if rule.search(line)]


def findings(root):
    top = os.path.join(root, "tests")
    for folder, folders, files in os.walk(top):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        folders[:] = [f for f in folders if relative + "/" + f not in SKIPPED_FOLDERS and f != "__pycache__"]
        for file in sorted(files):
            path = relative + "/" + file
            if not file.endswith(SUFFIXES) or path in HELPERS:
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    for why in flagged(line):
                        yield "%s:%d: %s\n    %s" % (path, number, why, line.strip())


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    failures = ["rule check: %r should%s be flagged" % (line, "" if expected else " not")
                for line, expected in EXAMPLES if bool(flagged(line)) != expected]
    failures += list(findings(root))
    for failure in failures:
        print(failure)
    print("%d finding(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
