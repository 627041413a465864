#!/usr/bin/env python3
"""Fails on a function declared in a header of src/ and defined nowhere.

The declarations come from the headers: at namespace or class scope, a
statement that ends in `;` and names a function (not pure, defaulted or
deleted; not a friend, a template or a member of a class template, whose
definitions live in headers and appear only when used). The definitions come
from the built objects (`nm -C --defined-only` of every object file of the
build tree, generated code and test stubs included), and from the text of the
headers for members defined out of their class there (`inline` ones appear
only when used).

A header that declares what it never defines is a promise nothing keeps: a
caller links only by chance, and a reader looks for a body that is not there.

Usage: declared_defined_test.py [repository root] [build tree]
  (default: two folders up, and $KELVO_BINARY_DIR)
"""
import os
import re
import subprocess
import sys

COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|R"(\w*)\(.*?\)\1"', re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\.\.\.|\[\[|\]\]|\S")
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "char", "const", "constexpr", "consteval", "decltype",
    "double", "explicit", "extern", "float", "inline", "int", "long", "noexcept", "operator",
    "return", "short", "signed", "sizeof", "static", "static_assert", "unsigned", "virtual",
    "void", "volatile", "if", "while", "for", "switch", "new", "delete", "throw", "using",
    "typedef", "typename", "template", "friend", "requires", "concept", "case", "default",
}


def tokens(text):
    text = COMMENT_OR_LITERAL.sub(lambda match: " 0 " if match.group(0)[0] in "\"'R" else " ", text)
    text = PREPROCESSOR.sub(" ", text)
    return TOKEN.findall(text)


def declared_name(statement):
    """The function a declaration statement names, or None."""
    if not statement or statement[0] in ("typedef", "using", "friend", "template", "static_assert",
                                         "return", "extern", "namespace", "enum"):
        return None
    if "operator" in statement:
        return None
    depth = 0
    for index, token in enumerate(statement):
        if token in "<([":
            if token == "(" and depth == 0:
                break
            depth += 1
        elif token in ">)]":
            depth = max(depth - 1, 0)
        elif token == "=" and depth == 0:
            return None  # a variable with its initial value
    else:
        return None
    name = statement[index - 1] if index > 0 else None
    if not name or not re.match(r"[A-Za-z_]\w*$", name) or name in KEYWORDS or name.isupper():
        return None
    if index + 1 < len(statement) and statement[index + 1] in ("*", "&", "^"):
        return None  # a pointer to a function
    tail = statement[-2:]
    if tail in (["=", "0"], ["=", "default"], ["=", "delete"]):
        return None
    if index >= 2 and statement[index - 2] == "~":
        name = "~" + name
    return name


def declarations(text):
    """(scope, name, line token index) of each function declared in a header's text."""
    found = []
    scopes = []  # (kind, name): namespace, class, template-class, or block
    statement = []
    pending = None  # what the next "{" opens, read from the statement
    for token in tokens(text):
        if token == "{":
            head = statement
            kind = ("block", None)
            if head and head[0] == "namespace":
                named = [t for t in head[1:] if re.match(r"[A-Za-z_]\w*$", t)]  # a::b names b
                kind = ("namespace", named[-1] if named else "anonymous")
            elif head[:1] == ["extern"] and len(head) <= 2:
                kind = ("namespace", None)  # extern "C" { ... }
            else:
                for keyword in ("class", "struct", "union"):
                    if keyword in head and "(" not in head[: head.index(keyword)]:
                        after = head[head.index(keyword) + 1 :]
                        names = [t for t in after if re.match(r"[A-Za-z_]\w*$", t) and t not in ("final", "alignas")]
                        templated = head[0] == "template" or any(k == "template-class" for k, _ in scopes)
                        kind = ("template-class" if templated else "class", names[0] if names else "")
                        break
            scopes.append(kind)
            statement = []
            continue
        if token == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if scopes and scopes[-1][0] == "block":
            continue
        if token == ";":
            name = declared_name(statement)
            inside = [s for s in scopes if s[1] is not None]
            if name and not (scopes and scopes[-1][0] == "template-class"):
                found.append((inside[-1][1] if inside else "", name))
            statement = []
            continue
        if token == ":" and statement in (["public"], ["private"], ["protected"]):
            statement = []
            continue
        statement.append(token)
    return found


# What the reader must find in a header's text, and what it must pass over.
CASES = [
    ("class Area {\npublic:\n    void f(int x) const;\n    virtual int g() = 0;\n    Area() = default;\n"
     "    ~Area();\n    void (*hook)(int);\n    static constexpr int n = size(3);\n    friend void h();\n"
     "    int inlined() { return 1; }\n    DECLARE_PART(x);\n};", [("Area", "f"), ("Area", "~Area")]),
    ("namespace a::b {\nint f(const char* s = \"x;\");\ntemplate <typename T> T g(T);\n}", [("b", "f")]),
    ("template <typename T>\nclass C {\n    void f();\n};\nstruct D { struct E { void e(); }; };",
     [("E", "e")]),
    ('extern "C" {\nint Kelvo_open(void);\n}\nenum class K { A = 1 };', [("", "Kelvo_open")]),
]


def reader_holds():
    wrong = []
    for text, expected in CASES:
        got = declarations(text)
        if got != expected:
            wrong.append(f"reader self-check: {text!r} gives {got}, expected {expected}")
    return wrong


def nm_definitions(objects):
    """(innermost scope, name) of every function the objects define."""
    defined = set()
    for start in range(0, len(objects), 200):
        run = subprocess.run(["nm", "-C", "--defined-only", *objects[start : start + 200]],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in run.stdout.splitlines():
            parts = line.split(" ", 2)
            if len(parts) < 3 or parts[1] not in "TtWwVvu":
                continue
            symbol = parts[2].replace("(anonymous namespace)", "anonymous")
            symbol = re.sub(r"\[abi:\w+\]", "", symbol)
            head = symbol.split("(", 1)[0]
            while "<" in head:  # template arguments, innermost first
                reduced = re.sub(r"<[^<>]*>", "", head)
                if reduced == head:
                    break
                head = reduced
            head = head.split(" ")[-1]
            names = head.split("::")
            defined.add(("::".join(names[-2:-1]), names[-1]))
    return defined


def text_definitions(texts):
    """(scope, name) of each Scope::name( in the headers: members defined out
    of their class there."""
    defined = set()
    for text in texts:
        for match in re.finditer(r"\b(\w+)\s*::\s*(~?\w+)\s*\(", text):
            defined.add((match.group(1), match.group(2)))
    return defined


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KELVO_BINARY_DIR", ""))
    objects = []
    for folder, _, files in os.walk(build):
        objects += [os.path.join(folder, f) for f in files if f.endswith(".o")]
    if not objects:
        print(f"no object files under {build!r}: build the tree first")
        return 1
    headers = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in sorted(files):
            if file.endswith(".h"):
                path = os.path.join(folder, file)
                with open(path, encoding="utf-8", errors="replace") as source:
                    headers[os.path.relpath(path, root).replace(os.sep, "/")] = source.read()
    defined = nm_definitions(sorted(objects)) | text_definitions(headers.values())
    bad = reader_holds()
    count = 0
    for relative, text in sorted(headers.items()):
        for scope, name in declarations(text):
            count += 1
            # A free function's scope is its namespace; objects name it so too.
            if (scope, name) not in defined:
                bad.append(f"{relative}: {scope + '::' if scope else ''}{name} is declared and defined nowhere")
    for line in bad:
        print(line)
    print(f"{count} declarations in {len(headers)} headers, {len(objects)} objects, {len(bad)} faults")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
