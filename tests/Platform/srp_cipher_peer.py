#!/usr/bin/env python3
"""A loopback peer for enciphered-socket tests, written from the published
algorithms with Python's own integers and hashlib (RC4 in Python; AES-CTR
through libcrypto by ctypes, as Python's standard library has no AES).

Usage: srp_cipher_peer.py CIPHER...
Listens on 127.0.0.1 (a free port, printed on the first line of stdout) and
serves one client per cipher name, in order:
  1. client frame in clear: b"<user>\\n<A hex>"
  2. reply in clear: b"<salt hex>\\n<B hex>\\n<cipher>\\n<iv to client hex>\\n<iv to server hex>"
  3. both sides key their ciphers from S; every later client frame is
     answered with its bytes reversed, enciphered the same way. With a
     cipher named None or None-<name>, only the first frame after the login
     exchange is enciphered (both ways); the rest travel in clear.
Frames are a 4-byte big-endian length and the payload; the length is never
enciphered. Every wait is bounded; the peer exits when the client closes.

When the project's test peer package (tests/peer/kelpeer, or the directory
named by KELVO_PEER_DIR) is present, its SRP and cipher code serves the
exchange instead of the small implementations below, so the client is proven
against the peer that the connection tests use.
"""
import ctypes
import ctypes.util
import hashlib
import os
import socket
import sys

N = int(
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576D674DF7496EA81D3383B4813D692C6E0"
    "E0D5D8E250B98BE48E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566660E57EC"
    "68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3", 16)
G = 2
PASSWORD = b"secret"


def minimal(n):
    return n.to_bytes((n.bit_length() + 7) // 8, "big")


def sha1(data):
    return hashlib.sha1(data).digest()


K = int.from_bytes(sha1(N.to_bytes(128, "big") + G.to_bytes(128, "big")), "big")


class RC4:
    def __init__(self, key):
        s = list(range(256))
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) & 0xFF
            s[i], s[j] = s[j], s[i]
        self.s, self.i, self.j = s, 0, 0

    def process(self, data):
        s, i, j = self.s, self.i, self.j
        out = bytearray(data)
        for n in range(len(out)):
            i = (i + 1) & 0xFF
            j = (j + s[i]) & 0xFF
            s[i], s[j] = s[j], s[i]
            out[n] ^= s[(s[i] + s[j]) & 0xFF]
        self.i, self.j = i, j
        return bytes(out)


class AesCtr:
    def __init__(self, name, key, iv):
        lib = ctypes.CDLL(ctypes.util.find_library("crypto") or "libcrypto.so.3")
        lib.EVP_CIPHER_CTX_new.restype = ctypes.c_void_p
        lib.EVP_get_cipherbyname.restype = ctypes.c_void_p
        lib.EVP_get_cipherbyname.argtypes = [ctypes.c_char_p]
        lib.EVP_CipherInit_ex.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                          ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
        lib.EVP_CipherUpdate.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.c_char_p, ctypes.c_int]
        self.lib = lib
        self.ctx = lib.EVP_CIPHER_CTX_new()
        assert lib.EVP_CipherInit_ex(self.ctx, lib.EVP_get_cipherbyname(name.encode()), None, key, iv, 1) == 1

    def process(self, data):
        if not data:
            return b""
        out = ctypes.create_string_buffer(len(data))
        n = ctypes.c_int(0)
        assert self.lib.EVP_CipherUpdate(self.ctx, out, ctypes.byref(n), data, len(data)) == 1
        return out.raw[:n.value]


def make_cipher(built, secret, iv):
    if built == "RC4":
        return RC4(sha1(secret))
    length = 16 if built == "AES-128-CTR" else 32
    key = secret if len(secret) == length else (hashlib.md5 if length == 16 else hashlib.sha256)(secret).digest()
    return AesCtr(built, key, iv)


def receive(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_frame(conn):
    length = int.from_bytes(receive(conn, 4), "big")
    return receive(conn, length)


def write_frame(conn, payload):
    conn.sendall(len(payload).to_bytes(4, "big") + payload)


def load_test_peer():
    """The test peer's srp and ciphers modules, or None when absent."""
    here = os.path.dirname(os.path.abspath(__file__))
    directory = os.environ.get("KELVO_PEER_DIR") or os.path.join(here, "..", "peer")
    if not os.path.isdir(os.path.join(directory, "kelpeer")):
        return None
    sys.path.insert(0, directory)
    from kelpeer import ciphers, srp
    return srp, ciphers


def server_side(peer, user, a_hex, built):
    """salt, B, S bytes and the two IVs, by the test peer or by our own code."""
    if peer:
        srp, ciphers = peer
        salt_hex = srp.new_salt()
        v = srp.verifier(user.decode(), PASSWORD.decode(), salt_hex)
        b = srp.random_private()
        return (salt_hex, srp.to_hex(srp.server_public(v, b)), srp.to_bytes(srp.server_secret(int(a_hex, 16), v, b)),
                ciphers.make_iv(built), ciphers.make_iv(built))
    salt = os.urandom(16)
    x = int.from_bytes(sha1(salt + sha1(user + b":" + PASSWORD)), "big")
    v = pow(G, x, N)
    b = int.from_bytes(os.urandom(32), "big")
    B = (K * v + pow(G, b, N)) % N
    A = int(a_hex, 16)
    u = int.from_bytes(sha1(minimal(A) + minimal(B)), "big")
    secret = minimal(pow(A * pow(v, u, N) % N, b, N))
    iv_to_client = b"" if built == "RC4" else os.urandom(8) + bytes(8)
    iv_to_server = b"" if built == "RC4" else os.urandom(8) + bytes(8)
    return salt.hex(), minimal(B).hex(), secret, iv_to_client, iv_to_server


def main():
    peer = load_test_peer()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print(listener.getsockname()[1], "test-peer" if peer else "own", flush=True)
    for name in sys.argv[1:]:
        conn, _ = listener.accept()
        conn.settimeout(20)
        serve(conn, name, peer)


def serve(conn, name, peer):
    built = peer[1].built_cipher(name)[0] if peer else "RC4" if name == "None" else name[5:] if name.startswith("None-") else name
    cipher_of = peer[1].make_cipher if peer else make_cipher

    user, a_hex = read_frame(conn).split(b"\n")
    salt_hex, b_hex, secret, iv_to_client, iv_to_server = server_side(peer, user, a_hex.decode(), built)
    write_frame(conn, b"\n".join([salt_hex.encode(), b_hex.encode(), name.encode(),
                                  iv_to_client.hex().encode(), iv_to_server.hex().encode()]))

    incoming = cipher_of(built, secret, iv_to_server)
    outgoing = cipher_of(built, secret, iv_to_client)
    enciphered = True
    while True:
        try:
            length = int.from_bytes(receive(conn, 4), "big")
        except EOFError:
            break
        payload = receive(conn, length)
        if enciphered:
            payload = incoming.process(payload)
        reply = payload[::-1]
        conn.sendall(len(reply).to_bytes(4, "big") + (outgoing.process(reply) if enciphered else reply))
        if name.startswith("None"):
            enciphered = False
    conn.close()


if __name__ == "__main__":
    main()
