"""SRP-6a over the 1024-bit group of RFC 5054 with SHA-1. Every number is
hashed and sent as its minimal big-endian bytes (no padding to the group
size), except g inside k, which RFC 5054 pads."""

import hashlib
import os

N = int(
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C"
    "9C256576D674DF7496EA81D3383B4813D692C6E0E0D5D8E250B98BE4"
    "8E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B29"
    "7BCF1885C529F566660E57EC68EDBC3C05726CC02FD4CBF4976EAA9A"
    "FD5138FE8376435B9FC61D2FC0EB06E3", 16)
G = 2
N_BYTES = 128


def to_bytes(n):
    """Minimal big-endian bytes; zero gives none."""
    return n.to_bytes((n.bit_length() + 7) // 8, "big")


def to_hex(n):
    return to_bytes(n).hex()


def from_hex(text):
    if len(text) % 2:
        raise ValueError("hex text with an odd number of digits")
    return int.from_bytes(bytes.fromhex(text), "big")


def sha1(*parts):
    h = hashlib.sha1()
    for p in parts:
        h.update(p)
    return h.digest()


K = int.from_bytes(sha1(to_bytes(N), G.to_bytes(N_BYTES, "big")), "big")


def compute_x(user, password, salt_hex):
    inner = sha1(user.encode("utf-8"), b":", password.encode("utf-8"))
    return int.from_bytes(sha1(bytes.fromhex(salt_hex), inner), "big")


def compute_u(a_pub, b_pub):
    return int.from_bytes(sha1(to_bytes(a_pub), to_bytes(b_pub)), "big")


def new_salt():
    return to_hex(int.from_bytes(os.urandom(32), "big"))


def verifier(user, password, salt_hex):
    return pow(G, compute_x(user, password, salt_hex), N)


def random_private():
    return int.from_bytes(os.urandom(32), "big")


def server_public(v, b):
    return (K * v + pow(G, b, N)) % N


def server_secret(a_pub, v, b):
    """S on the engine's side. A value of A that is 0 modulo N would make S
    zero whatever the password, so it is refused."""
    if a_pub % N == 0:
        raise ValueError("illegal client public value")
    u = compute_u(a_pub, server_public(v, b))
    return pow(a_pub * pow(v, u, N) % N, b, N)


def client_public(a):
    return pow(G, a, N)


def client_secret(user, password, salt_hex, a, b_pub):
    x = compute_x(user, password, salt_hex)
    u = compute_u(client_public(a), b_pub)
    base = (b_pub - K * pow(G, x, N)) % N
    return pow(base, a + u * x, N)
