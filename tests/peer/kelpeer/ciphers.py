"""Session stream ciphers: RC4 in Python, AES-CTR through the system's
libcrypto (ctypes), and the rule that turns the SRP secret into keys."""

import ctypes
import hashlib
import os

SUPPORTED = ("AES-256-CTR", "AES-128-CTR", "RC4")


class RC4:
    """Keystream starts right after the key schedule; nothing is dropped."""

    def __init__(self, key):
        if not key:
            raise ValueError("RC4 needs a key")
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


_lib = None


def _libcrypto():
    global _lib
    if _lib is None:
        try:
            lib = ctypes.CDLL("libcrypto.so.3")
        except OSError:
            # find_library runs ldconfig or a compiler: only when the usual name fails.
            from ctypes import util
            lib = ctypes.CDLL(util.find_library("crypto") or "libcrypto.so.3")
        lib.EVP_CIPHER_CTX_new.restype = ctypes.c_void_p
        lib.EVP_CIPHER_CTX_free.argtypes = [ctypes.c_void_p]
        lib.EVP_get_cipherbyname.restype = ctypes.c_void_p
        lib.EVP_get_cipherbyname.argtypes = [ctypes.c_char_p]
        lib.EVP_CipherInit_ex.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                          ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
        lib.EVP_CipherUpdate.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                         ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_int]
        _lib = lib
    return _lib


class AesCtr:
    """AES in counter mode; one continuous keystream per object."""

    KEY_LENGTHS = {"AES-128-CTR": 16, "AES-256-CTR": 32}

    def __init__(self, name, key, iv):
        if len(key) != self.KEY_LENGTHS[name]:
            raise ValueError("wrong key length for %s" % name)
        if len(iv) != 16:
            raise ValueError("initialize: incorrect IV length")
        lib = _libcrypto()
        cipher = lib.EVP_get_cipherbyname(name.encode())
        if not cipher:
            raise RuntimeError("libcrypto does not know %s" % name)
        self._ctx = lib.EVP_CIPHER_CTX_new()
        if not self._ctx or lib.EVP_CipherInit_ex(self._ctx, cipher, None, bytes(key), bytes(iv), 1) != 1:
            raise RuntimeError("Failed to initialize the cipher context")

    def process(self, data):
        if not data:
            return b""
        out = ctypes.create_string_buffer(len(data) + 32)
        n = ctypes.c_int(0)
        if _libcrypto().EVP_CipherUpdate(self._ctx, out, ctypes.byref(n), bytes(data), len(data)) != 1:
            raise RuntimeError("transform: Failed to update cipher")
        return out.raw[:n.value]

    def __del__(self):
        if getattr(self, "_ctx", None) and _lib is not None:
            _lib.EVP_CIPHER_CTX_free(self._ctx)
            self._ctx = None


def built_cipher(name):
    """The cipher a name builds: "None" builds RC4, "None-X" builds X; the
    "None" forms encipher only the login proof. Returns (built, keep)."""
    if name.startswith("None"):
        if name == "None":
            return "RC4", False
        if name[4:5] == "-" and name[5:] in SUPPORTED:
            return name[5:], False
        raise ValueError("Invalid cipher %s selected" % name)
    if name in SUPPORTED:
        return name, True
    raise ValueError("Invalid cipher %s selected" % name)


def make_iv(built):
    """IV bytes for one direction: none for RC4; for AES-CTR a random nonce
    in the first half and a zero counter in the second."""
    if built == "RC4":
        return b""
    return os.urandom(8) + bytes(8)


def cipher_key(built, secret_bytes):
    """Key from the SRP secret's minimal bytes."""
    if built == "RC4":
        return hashlib.sha1(secret_bytes).digest()
    length = AesCtr.KEY_LENGTHS[built]
    if len(secret_bytes) == length:
        return bytes(secret_bytes)
    return (hashlib.md5 if length == 16 else hashlib.sha256)(secret_bytes).digest()


def make_cipher(built, secret_bytes, iv):
    key = cipher_key(built, secret_bytes)
    if built == "RC4":
        return RC4(key)
    return AesCtr(built, key, iv)
