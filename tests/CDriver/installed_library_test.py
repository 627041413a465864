"""Installs kelclient into a temporary prefix like a Debian library (header,
versioned soname and its link, pkg-config file), checks that only Kelvo_
functions are exported, builds a C11 program with
`cc ... $(pkg-config --cflags --libs kelclient)` and runs it against the
test peer."""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.environ["KELVO_SOURCE_DIR"]
BINARY = os.environ["KELVO_BINARY_DIR"]
SANITIZE = os.environ.get("KELVO_SANITIZE", "")
sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def fail(text):
    print("FAIL " + text)
    return 1


def main():
    work = tempfile.mkdtemp(prefix="kelclient-install-")
    peer = None
    try:
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", BINARY, "--component", "kelclient", "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        pcdirs = [os.path.join(root) for root, _, files in os.walk(prefix) if "kelclient.pc" in files]
        if len(pcdirs) != 1:
            return fail("no single kelclient.pc under the prefix")
        env = dict(os.environ, PKG_CONFIG_PATH=pcdirs[0])
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "kelclient"], env=env, check=True,
                               capture_output=True, text=True).stdout.split()
        libdir = [f[2:] for f in flags if f.startswith("-L")][0]

        library = os.path.join(libdir, "libkelclient.so")
        real = os.path.realpath(library)
        soname = subprocess.run(["objdump", "-p", real], check=True, capture_output=True, text=True).stdout
        if "SONAME               libkelclient.so.0" not in soname:
            return fail("soname libkelclient.so.0 missing")
        if os.readlink(library) != "libkelclient.so.0" or not os.path.exists(os.path.join(libdir, "libkelclient.so.0")):
            return fail("libkelclient.so is not the link to libkelclient.so.0")

        symbols = subprocess.run(["nm", "-D", "--defined-only", real], check=True, capture_output=True,
                                 text=True).stdout.split("\n")
        names = [line.split()[-1] for line in symbols if line.strip()]
        foreign = [n for n in names if not n.startswith("Kelvo_")]
        if foreign or len(names) < 19:
            return fail("exported symbols: %s" % " ".join(foreign or names))

        executable = os.path.join(work, "program")
        command = [os.environ.get("CC", "cc"), "-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic",
                   os.path.join(HERE, "c_client_program.c"), "-o", executable, "-pthread",
                   "-Wl,-rpath," + libdir] + flags
        if SANITIZE == "address":
            command[1:1] = ["-fsanitize=address,undefined", "-fno-sanitize-recover=undefined"]
        subprocess.run(command, check=True)

        peer = PeerProcess("--sqlstate=-5:HY024")
        where = "test@127.0.0.1:%d" % peer.broker_port
        unknown = "nosuch@127.0.0.1:%d" % peer.broker_port
        result = subprocess.run([executable, where, unknown, "test@127.0.0.1:1"],
                                capture_output=True, text=True, timeout=120)
        sys.stdout.write(result.stdout + result.stderr)
        if result.returncode != 0 or "OK" not in result.stdout:
            return 1
        if not peer.records(dir="request", name="Commit") or not peer.records(dir="request", name="Rollback"):
            return fail("the peer saw no commit or rollback")
        if not peer.records(dir="request", name="CloseConnection"):
            return fail("the peer saw no close")
        return 0
    finally:
        if peer is not None:
            peer.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
