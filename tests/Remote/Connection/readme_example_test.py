"""The README's C++ and C examples, as a reader follows them: the install and
compile commands run as written, and each program runs against the test peer
under the locales a user may have (none at all, UTF-8, C, Latin-1) and with a
wrong password."""

import os
import re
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
        if peer.sql("SELECT 1 FROM sqlite_master WHERE lower(name) = 'people'"):
            names = [row[0] for row in peer.sql("SELECT name FROM people")]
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
    # (language, source file, compile block, program) in the order the README gives them.
    programs = [("c++", "example.cpp", "compile", "example"), ("c", "example.c", "compile-c", "example-c")]
    with tempfile.TemporaryDirectory(prefix="kelvo-readme-") as work:
        # The README's commands as written, from a folder whose build/ is this build.
        os.symlink(BINARY, os.path.join(work, "build"))
        for _, source, _, _ in programs:
            with open(os.path.join(work, source), "w", encoding="utf-8") as f:
                f.write(readme_block(readme, source))
        commands = "".join(readme_block(readme, block) for _, _, block, _ in programs)
        subprocess.run(["bash", "-euo", "pipefail", "-c", commands], cwd=work, check=True,
                       env=dict(os.environ, HOME=work), stdout=subprocess.DEVNULL)
        prefix = os.path.join(work, "kelvo")
        plain = ["-I" + os.path.join(prefix, "include"), "-L" + os.path.join(prefix, "lib"), "-lKelRemote"]
        found = [f[:2] + os.path.normpath(f[2:]) if f[:2] in ("-I", "-L") else f for f in pkg_config_flags(prefix)]
        check("the plain flags the README names are those of KelRemote.pc", sorted(found) == sorted(plain),
              (found, plain))
        locpath = latin1_locale(work)
        if locpath is None:
            print("skip Latin-1 locale: localedef could not compile en_US.ISO-8859-1 "
                  "(install the Debian package locales)")

        for language, source, _, program in programs:
            text = readme_block(readme, source)
            executable = os.path.join(work, program)
            # Warnings are errors for the examples too.
            compile_against(prefix, text, os.path.join(work, "strict-" + program), language=language)
            for label, environment in [("no locale in the environment", {}),
                                       ("LANG=" + utf8_locale(), {"LANG": utf8_locale()}),
                                       ("LC_ALL=C", {"LC_ALL": "C"})]:
                result, names = run(executable, environment)
                check("%s, %s: prints the names" % (program, label),
                      result.returncode == 0 and result.stdout == OUTPUT.encode(),
                      (result.returncode, result.stdout, result.stderr))
                check("%s, %s: the database holds them in UTF-8" % (program, label), names == NAMES, names)

            # A Latin-1 user's program: its source and literals in ISO-8859-1.
            if locpath is not None:
                latin1 = compile_against(prefix, text.encode("latin-1"), os.path.join(work, "latin1-" + program),
                                         ["-finput-charset=ISO-8859-1", "-fexec-charset=ISO-8859-1"], language)
                result, names = run(latin1, {"LOCPATH": locpath, "LANG": "en_US.ISO-8859-1"})
                check("%s, LANG=en_US.ISO-8859-1: prints the names in ISO-8859-1" % program,
                      result.returncode == 0 and result.stdout == OUTPUT.encode("latin-1"),
                      (result.returncode, result.stdout, result.stderr))
                check("%s, LANG=en_US.ISO-8859-1: the database holds them in UTF-8" % program, names == NAMES,
                      names)

            result, _ = run(executable, {}, password="wrong")
            error = re.fullmatch(rb"error (-?\d+) \(SQLSTATE (\w{5})\): (.+)\n", result.stderr)
            check("%s, a wrong password: code, SQLSTATE and text on stderr, exit status 1" % program,
                  result.returncode == 1 and error is not None and error.group(1) == b"-13" and not result.stdout,
                  (result.returncode, result.stdout, result.stderr))
    print("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
