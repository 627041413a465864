#!/usr/bin/env python3
"""Fails on a numbered table written bare, or an owner written by hand, in src/.

Numbers that have a name in one list are used by that name:
- protocol versions: `version >= Protocol::Since::SizedDecimals`
  (Encoding/ProtocolVersions.h), not `version >= 20`;
- log categories: `LogCategory::Sql` (Foundation/LogCategories.h), not 14;
- the batch row status: `Protocol::BatchRow::Failed` (Remote/Protocol.h), not -3.

One owner idiom (Foundation/RefPtr.h): a counted reference is a RefPtr, a
closed-on-exit object a ClosePtr, a C block a std::unique_ptr with its free
function, other cleanup a ScopeExit or OnUnwind. So no local type whose deleter
or destructor releases or closes, no unique_ptr with a lambda for a deleter,
and no `catch (...)` that only cleans up and rethrows.

The checks read the text line by line (a few span a block); each rule is
tried on its own cases before the tree is read, so a rule that no longer
matches what it should fails the test too.

Usage: named_tables_and_owners_test.py [repository root]  (default: two folders up)
"""
import os
import re
import sys

# Where a rule's own list lives: the rule does not read it.
HOMES = {
    "protocol version": {"src/Encoding/ProtocolVersions.h"},
    "log category": {"src/Foundation/LogCategories.h", "src/Foundation/Log.h"},
    "batch status": {"src/Remote/Protocol.h"},
    "holder type": {"src/Foundation/RefPtr.h", "src/Foundation/ScopeGuard.h", "src/Platform/Socket.h"},
    "release and rethrow": set(),
}


COMPARE = r"(?:<=|>=|==|!=|<|>)"
NUMBER = r"[1-9][0-9]*"  # 0 is "not yet known", never a feature
VERSION = r"\w*[Pp]rotocolVersion\w*(?:\([^()]*\))?"

LINE_RULES = [
    ("protocol version", re.compile(rf"{VERSION}\s*{COMPARE}\s*{NUMBER}\b")),
    ("protocol version", re.compile(rf"\b{NUMBER}\s*{COMPARE}\s*{VERSION}")),
    ("protocol version", re.compile(rf"\brequireVersion\(\s*{NUMBER}\b")),
    ("protocol version", re.compile(r"constexpr\s+[\w:]+\s+\w*Protocol\w*\s*=\s*[0-9]+\s*;")),
    ("log category", re.compile(r"\b(?:debug|info|warn|error)\(\s*[0-9]+\s*,")),
    ("log category", re.compile(r"\b(?:categoryBit|category)\(\s*[0-9]+\s*\)")),
    ("log category", re.compile(r"constexpr\s+[\w:]+\s+\w*[Cc]ategory\w*(?<!Count)(?<!Mask)\s*=\s*[0-9]+\s*;")),
    # A category's mask bit built by hand: the index shifted past the priorities.
    ("log category", re.compile(r"<<\s*\(\s*[0-9]+\s*\+\s*4\s*\)")),
    ("batch status", re.compile(r"(?:==|!=)\s*-3\b")),
    ("batch status", re.compile(r"constexpr\s+[\w:]+\s+\w*[Ff]ailed\w*\s*=\s*-3\s*;")),
    # A function pointer for a deleter is how a lambda deleter is spelled.
    ("holder type", re.compile(r"unique_ptr<[^;]*,\s*void\s*\(\s*\*\s*\)")),
]

# A deleter type whose call releases or closes its argument.
DELETER = re.compile(r"void\s+operator\(\)\(\s*[\w:<>]+\s*\*\s*(\w+)\s*\)[^{;]*\{[^}]*\b\1->(?:release|close)\(\)")
# A destructor written in its class, and what giving back a pointer looks like.
DESTRUCTOR = re.compile(r"(?<!::)~(\w+)\s*\(\s*\)[^{;]*\{")
GIVES_BACK = r"(?:\b{0}\)?->(?:release|close|destroy)\(\)|\w_(?:free|release|close)\(\s*{0}\b)"
CATCH_ALL = re.compile(r"catch\s*\(\.\.\.\)\s*\{")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def block_after(text, open_brace):
    """The text between the brace at open_brace and its match."""
    depth = 0
    for index in range(open_brace, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[open_brace + 1 : index]
    return text[open_brace + 1 :]


def top_level(body):
    """The statements of a class body, each nested block made a statement end."""
    flat, depth = [], 0
    for char in body:
        if char == "{":
            depth += 1
            if depth == 1:
                flat.append(";")
        elif char == "}":
            depth -= 1
        elif depth == 0:
            flat.append(char)
    return [" ".join(part.split()) for part in "".join(flat).split(";") if part.strip()]


def holds_one_pointer(text, destructor):
    """A class whose one data member is a pointer its destructor gives back:
    a holder written by hand."""
    name = destructor.group(1)
    heads = list(re.finditer(rf"\b(?:struct|class)\s+{name}\b[^;{{]*\{{", text[: destructor.start()]))
    if not heads:
        return False
    statements = [
        re.sub(r"^(?:(?:public|private|protected)\s*:\s*)+", "", statement)
        for statement in top_level(block_after(text, heads[-1].end() - 1))
    ]
    members = [statement for statement in statements if "(" not in statement.split("*")[-1]]
    pointers = [re.search(r"\*\s*(\w+)\s*(?:=\s*nullptr)?$", member) for member in members]
    if len(members) != 1 or not pointers[0]:
        return False
    return bool(re.search(GIVES_BACK.format(pointers[0].group(1)), block_after(text, destructor.end() - 1)))


def cleans_up_and_rethrows(body):
    """A catch-all body that does some work and rethrows, without reporting:
    the work belongs in a ScopeExit or OnUnwind."""
    statements = body.strip()
    if not statements.endswith("throw;"):
        return False
    work = statements[: -len("throw;")].strip()
    return bool(work) and not re.search(r"[Ll]og|report|record", work)


def without_comments(text):
    """The text with its comments blanked, lines kept where they were."""
    return COMMENT.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def findings(text):
    """(line number, rule) for each fault in one file's text."""
    text = without_comments(text)
    found = []
    for number, line in enumerate(text.split("\n"), 1):
        for rule, pattern in LINE_RULES:
            if pattern.search(line):
                found.append((number, rule))
    for match in DELETER.finditer(text):
        found.append((text.count("\n", 0, match.start()) + 1, "holder type"))
    for match in DESTRUCTOR.finditer(text):
        if holds_one_pointer(text, match):
            found.append((text.count("\n", 0, match.start()) + 1, "holder type"))
    for match in CATCH_ALL.finditer(text):
        if cleans_up_and_rethrows(block_after(text, match.end() - 1)):
            found.append((text.count("\n", 0, match.start()) + 1, "release and rethrow"))
    return found


# Each rule on what it must refuse and on what it must let pass.
CASES = [
    ("if (owner->getProtocolVersion() >= 17)", "protocol version"),
    ("bool newDecimal = connection->getProtocolVersion(connection) > 19;", "protocol version"),
    ("if (serverProtocolVersion < 12)", "protocol version"),
    ("bool engineChose = protocolVersion >= 23;", "protocol version"),
    ('requireVersion(12, "getProcedures");', "protocol version"),
    ("constexpr int ServerTimingProtocol = 19;", "protocol version"),
    ('Log::error(8, "CreateThread failed\\n");', "log category"),
    ("constexpr int SqlCategory = 14;", "log category"),
    ("    static constexpr int EncodingCategory = 19;", "log category"),
    ("return priority | Log::categoryBit(12);", "log category"),
    ("constexpr uint64_t dumpCategory = uint64_t(1) << (1 + 4);", "log category"),
    ("LogHook::write(LogHook::Debug | Log::categoryBit(LogCategory::Dump), text);", None),
    ("if (count != -3)", "batch status"),
    ("constexpr int32_t rowFailed = -3;", "batch status"),
    ("struct ReleaseMessage {\n    void operator()(RemMessage* message) const noexcept { message->release(); }\n};",
     "holder type"),
    ("struct CloseResultSet {\n    void operator()(Kelvo::ResultSet* r) const { r->close(); }\n};", "holder type"),
    ("struct HeapReply {\n    ~HeapReply() { message->release(); }\n    RemMessage* message;\n};", "holder type"),
    ("struct Hold {\n    Enum* held;\n    ~Hold() {\n        if (held)\n            held->release();\n    }\n} hold{e};",
     "holder type"),
    ("class H {\npublic:\n    ~H() { _Kelvo_RemMessage_release(m); }\n    T* get() const { return m; }\nprivate:\n    T* m = nullptr;\n};",
     "holder type"),
    ("std::unique_ptr<RemMessage, void (*)(RemMessage*)> m(p, [](RemMessage* m) { m->release(); });",
     "holder type"),
    ("try {\n    f();\n} catch (...) {\n    va_end(args);\n    throw;\n}", "release and rethrow"),
    ("} catch (...) {\n    undo();\n    thread->release();  // ours\n    throw;\n}", "release and rethrow"),
    ("if (version >= Protocol::Since::SizedDecimals)", None),
    ("ASSERT(protocolVersion > 0);", None),
    ("open.encodeInt(Protocol::ClientProtocolVersion, 0);", None),
    ('Log::error(LogCategory::Threads, "ThreadPool: thread failed\\n");', None),
    ("static constexpr int CategoryCount = 41;", None),
    ("if (count != Protocol::BatchRow::Failed)", None),
    ("if (x > -3)", None),
    ("// no catch (...) { release(); throw; } and no Log::error(8, ...)", None),
    ("struct MallocFree {\n    void operator()(void* block) const noexcept { std::free(block); }\n};", None),
    ("class String {\n    ~String() { release(); }\n    char* text;\n};", None),
    ("class LobBuffer {\n    ~LobBuffer() { std::free(bytes); }\n    char* bytes = nullptr;\n    int32_t size = 0;\n};", None),
    ("class Transform {\n    ~Transform() { context->release(); }\n    Context* context;\n    int size;\n};", None),
    ("std::unique_ptr<char, decltype(&std::free)> utf8(text, &std::free);", None),
    ('} catch (...) {\n    Log::error(LogCategory::Threads, "failed\\n");\n    throw;\n}', None),
    ("} catch (...) {\n    // the socket closes either way\n}", None),
    ("} catch (...) {\n    return nullptr;\n}", None),
]


def rules_hold():
    wrong = []
    for text, rule in CASES:
        got = sorted({found for _, found in findings(text)})
        if got != ([rule] if rule else []):
            wrong.append(f"rule self-check: {text!r} gives {got}, expected {[rule] if rule else []}")
    return wrong


def source_files(root):
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in sorted(files):
            if file.endswith((".h", ".cpp", ".c", ".inc")):
                path = os.path.join(folder, file)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    bad = rules_hold()
    checked = 0
    for relative, path in source_files(root):
        checked += 1
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for number, rule in findings(text):
            if relative in HOMES[rule]:
                continue
            bad.append(f"{relative}:{number}: {rule}")
    for line in bad:
        print(line)
    print(f"{checked} files checked, {len(bad)} faults")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
