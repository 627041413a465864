"""The README's C++ example, as a reader follows it: its install and compile
commands run as written, and the program runs against the test peer under
the locales a user may have (none at all, UTF-8, C, Latin-1) and with a wrong
password."""

import os
import re
import sqlite3
import subprocess
import sys
import tempfile

from installed_library import BINARY, SOURCE, compile_against, pkg_config_flags

sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

# The names the example stores: one in SQL text, one as a parameter.
NAMES = ["Zo\u00eb", "J\u00fcrgen"]
OUTPUT = "".join("%d %s\n" % (i + 1, name) for i, name in enumerate(NAMES))


def readme_block(readme, name):
    """The fenced block that follows the marker comment "readme-example: name"."""
    match = re.search(r"<!-- readme-example: %s -->\n```\w*\n(.*?)\n```" % re.escape(name), readme, re.S)
    if not match:
        raise SystemExit("README.md has no block marked readme-example: %s" % name)
    return match.group(1) + "\n"


def utf8_locale():
    """en_US.UTF-8 where the machine has generated it, else C.UTF-8."""
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return "en_US.UTF-8" if "en_US.utf8" in names or "en_US.UTF-8" in names else "C.UTF-8"


def latin1_locale(work):
    """A folder for LOCPATH holding en_US.ISO-8859-1, compiled from the locale
    sources; None where the machine cannot compile it."""
    folder = os.path.join(work, "locales")
    os.makedirs(folder)
    made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                           os.path.join(folder, "en_US.ISO-8859-1")], capture_output=True)
    return folder if made.returncode == 0 else None


def run(executable, environment, password="tiger"):
    """Runs the example with only the given environment (env -i) against a
    fresh peer; returns the result and the names the peer's database holds."""
    peer = PeerProcess()
    try:
        variables = ["%s=%s" % item for item in environment.items()]
        result = subprocess.run(["env", "-i", *variables, executable, "test@127.0.0.1:%d" % peer.broker_port,
                                 "scott", password], capture_output=True, timeout=60)
        names = []
        database = os.path.join(peer.dir, "db.sqlite")
        with sqlite3.connect(database) as db:
            if db.execute("SELECT 1 FROM sqlite_master WHERE lower(name) = 'people'").fetchone():
                names = [row[0] for row in db.execute("SELECT name FROM people")]
        return result, names
    finally:
        peer.stop()


def main():
    failures = []
    passes = []

    def check(what, condition, detail):
        print("%s %s%s" % ("ok  " if condition else "FAIL", what, "" if condition else ": %r" % (detail,)))
        (passes if condition else failures).append(what)

    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    example = readme_block(readme, "example.cpp")
    with tempfile.TemporaryDirectory(prefix="kelvo-readme-") as work:
        # The README's commands as written, from a folder whose build/ is this build.
        os.symlink(BINARY, os.path.join(work, "build"))
        with open(os.path.join(work, "example.cpp"), "w", encoding="utf-8") as f:
            f.write(example)
        subprocess.run(["bash", "-euo", "pipefail", "-c", readme_block(readme, "compile")], cwd=work, check=True,
                       env=dict(os.environ, HOME=work), stdout=subprocess.DEVNULL)
        executable = os.path.join(work, "example")
        prefix = os.path.join(work, "kelvo")
        # Warnings are errors for the example too.
        compile_against(prefix, example, os.path.join(work, "strict"))
        plain = ["-I" + os.path.join(prefix, "include"), "-L" + os.path.join(prefix, "lib"), "-lKelRemote"]
        found = [f[:2] + os.path.normpath(f[2:]) if f[:2] in ("-I", "-L") else f for f in pkg_config_flags(prefix)]
        check("the plain flags the README names are those of KelRemote.pc", sorted(found) == sorted(plain),
              (found, plain))

        expected = OUTPUT.encode()
        for label, environment in [("no locale in the environment", {}),
                                   ("LANG=" + utf8_locale(), {"LANG": utf8_locale()}),
                                   ("LC_ALL=C", {"LC_ALL": "C"})]:
            result, names = run(executable, environment)
            check(label + ": prints the names", result.returncode == 0 and result.stdout == expected,
                  (result.returncode, result.stdout, result.stderr))
            check(label + ": the database holds them in UTF-8", names == NAMES, names)

        # A Latin-1 user's program: its source and literals in ISO-8859-1.
        locpath = latin1_locale(work)
        if locpath is None:
            print("skip Latin-1 locale: localedef could not compile en_US.ISO-8859-1 "
                  "(install the Debian package locales)")
        else:
            latin1 = compile_against(os.path.join(work, "kelvo"), example.encode("latin-1"),
                                     os.path.join(work, "latin1"),
                                     ["-finput-charset=ISO-8859-1", "-fexec-charset=ISO-8859-1"])
            result, names = run(latin1, {"LOCPATH": locpath, "LANG": "en_US.ISO-8859-1"})
            check("LANG=en_US.ISO-8859-1: prints the names in ISO-8859-1",
                  result.returncode == 0 and result.stdout == OUTPUT.encode("latin-1"),
                  (result.returncode, result.stdout, result.stderr))
            check("LANG=en_US.ISO-8859-1: the database holds them in UTF-8", names == NAMES, names)

        result, _ = run(executable, {}, password="wrong")
        error = re.fullmatch(rb"error (-?\d+) \(SQLSTATE (\w{5})\): (.+)\n", result.stderr)
        check("a wrong password: code, SQLSTATE and text on stderr, exit status 1",
              result.returncode == 1 and error is not None and error.group(1) == b"-13" and not result.stdout,
              (result.returncode, result.stdout, result.stderr))
    print("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
