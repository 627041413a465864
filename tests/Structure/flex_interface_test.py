#!/usr/bin/env python3
"""Fails when the SQL scanner names a part of flex that flex does not
document: its buffer fields and internal variables (the current buffer's
position, hold character, beginning-of-line flag, status, character count,
buffer stack) may change from one flex release to the next, and a scanner
that writes them skips flex's own refills and end marks. The rules talk to
flex through rules, start conditions, yyless/yymore, YY_INPUT/LexerInput,
YY_READ_BUF_SIZE and the buffer functions of its manual.

Usage: flex_interface_test.py [repository root]  (default: two folders up)
"""
import os
import re
import sys

FILES = ["src/SQL/Scanner.l", "src/SQL/Scanner.cpp", "src/SQL/Scanner.h"]

# The names the flex manual documents for a scanner's rules and its C++ class.
DOCUMENTED = {
    "yytext", "yyleng", "yyin", "yyout", "yylex", "yyless", "yymore", "yyterminate",
    "yyrestart", "yywrap", "yylineno", "yyFlexLexer", "yyFlexLexerOnce", "yyclass",
    "yy_create_buffer", "yy_switch_to_buffer", "yy_delete_buffer", "yy_flush_buffer",
    "yy_push_state", "yy_pop_state", "yy_top_state", "yy_set_interactive", "yy_set_bol",
    "YY_START", "YYSTATE", "YY_USER_ACTION", "YY_USER_INIT", "YY_READ_BUF_SIZE", "YY_BUF_SIZE",
    "YY_INPUT", "YY_BREAK", "YY_DECL", "YY_FATAL_ERROR", "YY_NULL", "YY_AT_BOL",
    "YY_CURRENT_BUFFER", "YY_BUFFER_STATE", "YY_FLUSH_BUFFER", "YY_NEW_FILE",
}
NAME = re.compile(r"\b(?:yy\w+|YY\w+)\b")
# A field read through the current buffer, documented name or not.
FIELD = re.compile(r"YY_CURRENT_BUFFER\w*\s*->")

# Lines the check must and must not flag.
EXAMPLES = [
    ("char* p = yy_c_buf_p;", True),
    ("yy_hold_char = *p;", True),
    ("YY_CURRENT_BUFFER_LVALUE->yy_at_bol = 1;", True),
    ("#define AT_END (YY_CURRENT_BUFFER->yy_buffer_status == YY_BUFFER_EOF_PENDING)", True),
    ("const char* start = yytext_ptr;", True),
    ("yy_n_chars = 0;", True),
    ("GIVE_BACK_TO(yyleng - 1); yyless(n);", False),
    ("#define YY_READ_BUF_SIZE INT_MAX", False),
    ("yy_switch_to_buffer(yy_create_buffer(yyin, size));", False),
    ("pushLexState(YY_START);", False),
]


def flagged(line):
    names = [name for name in NAME.findall(line) if name not in DOCUMENTED]
    if FIELD.search(line):
        names.append("a field of the current buffer")
    return names


def findings(root):
    for path in FILES:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                names = flagged(line)
                if names:
                    yield "%s:%d: flex's internals (%s)\n    %s" % (path, number, ", ".join(names), line.strip())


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
