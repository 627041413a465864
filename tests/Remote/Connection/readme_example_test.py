"""The README's examples, as a reader follows them: the set-up's build makes
everything the install takes from the tree; the kelloader commands run as
written against the test peer; the install and compile commands run as
written, each block in a shell of its own, and each program runs against the
test peer under the locales a user may have (none at all, UTF-8, C, Latin-1)
and with a wrong password."""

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


def check_build(readme, installed, check):
    """The README's build block: scripts/run.sh runs each of its lines, and its
    targets make every file the install copies out of the build tree."""
    block = readme_block(readme, "build")
    run_lines = open(os.path.join(SOURCE, "scripts", "run.sh"), encoding="utf-8").read().splitlines()
    missing = [line for line in block.splitlines() if line not in run_lines]
    check("scripts/run.sh runs the README's build commands", not missing, missing)
    if not os.path.exists(os.path.join(BINARY, "build.ninja")):
        print("skip the build's targets: the tree was not made with Ninja")
        return
    targets = re.findall(r"--target (\S+)", block)

    def ninja(*arguments):
        return subprocess.run(["ninja", "-C", BINARY, "-t", *arguments], check=True, capture_output=True,
                              text=True).stdout
    outputs = {}
    for line in ninja("targets", "all").splitlines():
        path = line.rsplit(": ", 1)[0]
        outputs.setdefault(os.path.basename(path), []).append(path)
    commands = ninja("commands", *targets)
    built = [name for name in installed if name in outputs]
    unbuilt = [name for name in built if not any(path in commands for path in outputs[name])]
    check("the README's build makes the installed %s" % ", ".join(sorted(built)), bool(built) and not unbuilt,
          (targets, unbuilt))


def check_kelloader(readme, work, check):
    """The kelloader block as written, with the connect string of a fresh peer."""
    block = readme_block(readme, "kelloader")
    peer = PeerProcess()
    try:
        commands = block.replace("@127.0.0.1:PORT", "@127.0.0.1:%d" % peer.broker_port, 1)
        result = subprocess.run(["bash", "-euo", "pipefail", "-c", commands], cwd=work, capture_output=True,
                                text=True, timeout=120)
    finally:
        peer.stop()
    check("the kelloader commands run as written", result.returncode == 0 and bool(re.search(
        r"(?m)^Imported 2 rows, failed 0 rows, .* from standard input$", result.stdout) and re.search(
        r"(?m)^Exported 2 rows, .* to fruit\.csv$", result.stdout)) and result.stdout.endswith(
        "id,name\n1,apple\n2,pear\n"), (result.returncode, result.stdout, result.stderr))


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
        # Each block in a fresh shell, as a reader who starts at its section.
        installed = set()
        environment = {name: value for name, value in os.environ.items() if name != "PKG_CONFIG_PATH"}
        for _, _, block, _ in programs:
            shell = subprocess.run(["bash", "-euo", "pipefail", "-c", readme_block(readme, block)], cwd=work,
                                   check=True, env=dict(environment, HOME=work), stdout=subprocess.PIPE, text=True)
            installed.update(os.path.basename(path) for path in
                             re.findall(r"(?m)^-- (?:Installing|Up-to-date): (.+)$", shell.stdout))
        check_build(readme, installed, check)
        check_kelloader(readme, work, check)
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
