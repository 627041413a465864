"""KelRemote as an application developer meets it: installed with
`cmake --install` into a temporary prefix, and programs built against only the
installed headers and library."""

import os
import shutil
import subprocess
import tempfile

SOURCE = os.environ["KELVO_SOURCE_DIR"]
BINARY = os.environ["KELVO_BINARY_DIR"]


def compile_against(prefix, source, executable, flags=()):
    """Builds source (text, or bytes in another encoding) into executable
    against the headers and library installed under prefix."""
    path = executable + ".cpp"
    with open(path, "wb") as f:
        f.write(source.encode() if isinstance(source, str) else source)
    lib = os.path.join(prefix, "lib")
    subprocess.run([os.environ.get("CXX", "c++"), "-std=c++17", "-Wall", "-Werror", *flags,
                    "-I", os.path.join(prefix, "include"), path, "-o", executable,
                    "-L", lib, "-lKelRemote", "-Wl,-rpath," + lib], check=True)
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
