"""KelRemote as an application developer meets it: installed with
`cmake --install` into a temporary prefix, and programs built against only the
installed headers and library, with the flags that its KelRemote.pc gives."""

import os
import shutil
import subprocess
import tempfile

SOURCE = os.environ["KELVO_SOURCE_DIR"]
BINARY = os.environ["KELVO_BINARY_DIR"]


class InstallError(Exception):
    pass


def pkg_config_flags(prefix, name="KelRemote"):
    """pkg-config's compile and link flags for the library installed under prefix."""
    pcdirs = [root for root, _, files in os.walk(prefix) if name + ".pc" in files]
    if len(pcdirs) != 1:
        raise InstallError("no single %s.pc under the prefix" % name)
    return subprocess.run(["pkg-config", "--cflags", "--libs", name],
                          env=dict(os.environ, PKG_CONFIG_PATH=pcdirs[0]), check=True,
                          capture_output=True, text=True).stdout.split()


def library_dir(flags):
    """The folder of the -L flag."""
    return [f[2:] for f in flags if f.startswith("-L")][0]


# How a program of each language is compiled: source suffix, compiler, flags,
# and the library it uses.
LANGUAGES = {
    "c++": (".cpp", os.environ.get("CXX", "c++"), ["-std=c++17", "-Wall", "-Werror"], "KelRemote"),
    "c": (".c", os.environ.get("CC", "cc"), ["-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic"], "kelclient"),
}


def compile_against(prefix, source, executable, flags=(), language="c++"):
    """Builds source (text, or bytes in another encoding) into executable
    against the library installed under prefix."""
    suffix, compiler, strict, library = LANGUAGES[language]
    path = executable + suffix
    with open(path, "wb") as f:
        f.write(source.encode() if isinstance(source, str) else source)
    found = pkg_config_flags(prefix, library)
    subprocess.run([compiler, *strict, *flags, path, "-o", executable, "-Wl,-rpath," + library_dir(found), *found],
                   check=True)
    return executable


class InstalledLibrary:
    """A temporary folder holding the install prefix and the programs; remove()
    deletes it."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="kelremote-install-")
        self.prefix = os.path.join(self.work, "prefix")
        subprocess.run(["cmake", "--install", BINARY, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    def compile(self, source, name="program", flags=()):
        return compile_against(self.prefix, source, os.path.join(self.work, name), flags)

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)
