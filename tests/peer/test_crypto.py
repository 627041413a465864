"""SRP-6a arithmetic against RFC 5054 Appendix B, the stream ciphers against
RFC 6229 (RC4) and NIST SP 800-38A F.5 (AES-CTR), and key derivation from
secrets whose minimal bytes are shorter than the group size."""

import hashlib
import unittest

from kelpeer import ciphers, srp


def h(text):
    return int("".join(text.split()), 16)


class Rfc5054AppendixB(unittest.TestCase):
    I, P = "alice", "password123"
    s = "BEB25379D1A8581EB5A727673A2441EE"
    a = h("60975527 035CF2AD 1989806F 0407210B C81EDC04 E2762A56 AFD529DD DA2D4393")
    b = h("E487CB59 D31AC550 471E81F0 0F6928E0 1DDA08E9 74A004F4 9E61F5D1 05284D20")

    def test_vectors(self):
        v = srp.verifier(self.I, self.P, self.s)
        A = srp.client_public(self.a)
        B = srp.server_public(v, self.b)
        expected = {
            "k": (srp.K, "7556AA04 5AEF2CDD 07ABAF0F 665C3E81 8913186F"),
            "x": (srp.compute_x(self.I, self.P, self.s), "94B7555A ABE9127C C58CCF49 93DB6CF8 4D16C124"),
            "v": (v, """7E273DE8 696FFC4F 4E337D05 B4B375BE B0DDE156 9E8FA00A 9886D812
                 9BADA1F1 822223CA 1A605B53 0E379BA4 729FDC59 F105B478 7E5186F5
                 C671085A 1447B52A 48CF1970 B4FB6F84 00BBF4CE BFBB1681 52E08AB5
                 EA53D15C 1AFF87B2 B9DA6E04 E058AD51 CC72BFC9 033B564E 26480D78
                 E955A5E2 9E7AB245 DB2BE315 E2099AFB"""),
            "A": (A, """61D5E490 F6F1B795 47B0704C 436F523D D0E560F0 C64115BB 72557EC4
                 4352E890 3211C046 92272D8B 2D1A5358 A2CF1B6E 0BFCF99F 921530EC
                 8E393561 79EAE45E 42BA92AE ACED8251 71E1E8B9 AF6D9C03 E1327F44
                 BE087EF0 6530E69F 66615261 EEF54073 CA11CF58 58F0EDFD FE15EFEA
                 B349EF5D 76988A36 72FAC47B 0769447B"""),
            "B": (B, """BD0C6151 2C692C0C B6D041FA 01BB152D 4916A1E7 7AF46AE1 05393011
                 BAF38964 DC46A067 0DD125B9 5A981652 236F99D9 B681CBF8 7837EC99
                 6C6DA044 53728610 D0C6DDB5 8B318885 D7D82C7F 8DEB75CE 7BD4FBAA
                 37089E6F 9C6059F3 88838E7A 00030B33 1EB76840 910440B1 B27AAEAE
                 EB4012B7 D7665238 A8E3FB00 4B117B58"""),
            "u": (srp.compute_u(A, B), "CE38B959 3487DA98 554ED47D 70A7AE5F 462EF019"),
            "S": (srp.server_secret(A, v, self.b), """B0DC82BA BCF30674 AE450C02 87745E79 90A3381F 63B387AA F271A10D
                 233861E3 59B48220 F7C4693C 9AE12B0A 6F67809F 0876E2D0 13800D6C
                 41BB59B6 D5979B5C 00A172B4 A2A5903A 0BDCAF8A 709585EB 2AFAFA8F
                 3499B200 210DCC1F 10EB3394 3CD67FC8 8A2F39A4 BE5BEC4E C0A3212D
                 C346D7E4 74B29EDE 8A469FFE CA686E5A"""),
        }
        for name, (got, want) in expected.items():
            with self.subTest(value=name):
                self.assertEqual(got, h(want))
        self.assertEqual(srp.client_secret(self.I, self.P, self.s, self.a, B), expected["S"][0])

    def test_zero_client_value_is_refused(self):
        v = srp.verifier(self.I, self.P, self.s)
        for bad in (0, srp.N, 2 * srp.N):
            with self.assertRaises(ValueError):
                srp.server_secret(bad, v, self.b)


def first_with_leading_zero(make, start=1):
    """The first private value from `start` whose public value's minimal
    bytes are shorter than the group's 128."""
    n = start
    while len(srp.to_bytes(make(n))) >= srp.N_BYTES:
        n += 1
    return n


class UnpaddedValues(unittest.TestCase):
    """Both sides hash and key with minimal bytes: a side that padded A, B or
    S to 128 bytes would disagree here."""

    def test_short_public_values_and_secret(self):
        user, password, salt = "SCOTT", "tiger", "00ab12"
        v = srp.verifier(user, password, salt)
        b = first_with_leading_zero(lambda n: srp.server_public(v, n))
        B = srp.server_public(v, b)
        a = first_with_leading_zero(srp.client_public)
        A = srp.client_public(a)
        self.assertLess(len(srp.to_bytes(A)), 128)
        self.assertLess(len(srp.to_bytes(B)), 128)
        padded_u = int.from_bytes(hashlib.sha1(A.to_bytes(128, "big") + B.to_bytes(128, "big")).digest(), "big")
        self.assertNotEqual(srp.compute_u(A, B), padded_u)
        self.assertEqual(srp.server_secret(A, v, b), srp.client_secret(user, password, salt, a, B))
        self.assertFalse(srp.to_hex(A).startswith("00"))
        self.assertEqual(len(srp.to_hex(A)) % 2, 0)

    def test_keys_from_a_short_secret(self):
        secret = bytes.fromhex("07") + bytes(range(126))
        self.assertEqual(ciphers.cipher_key("RC4", secret), hashlib.sha1(secret).digest())
        self.assertEqual(ciphers.cipher_key("AES-128-CTR", secret), hashlib.md5(secret).digest())
        self.assertEqual(ciphers.cipher_key("AES-256-CTR", secret), hashlib.sha256(secret).digest())
        self.assertEqual(ciphers.cipher_key("AES-128-CTR", bytes(range(16))), bytes(range(16)))
        self.assertEqual(srp.to_bytes(int.from_bytes(b"\0\0\1", "big")), b"\1")


class Rfc6229Rc4(unittest.TestCase):
    def test_keystream(self):
        cases = [
            ("0102030405", "b2396305f03dc027ccc3524a0a1118a8" "6982944f18fc82d589c403a47a0d0919"),
            ("0102030405060708090a0b0c0d0e0f10",
             "9ac7cc9a609d1ef7b2932899cde41b97" "5248c4959014126a6e8a84f11d1a9e1c"),
        ]
        for key, stream in cases:
            with self.subTest(key=key):
                rc4 = ciphers.RC4(bytes.fromhex(key))
                first = rc4.process(bytes(16))
                second = rc4.process(bytes(16))
                self.assertEqual((first + second).hex(), stream)


class Sp80038aCtr(unittest.TestCase):
    PLAIN = ("6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
             "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710")
    COUNTER = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"

    def test_vectors(self):
        cases = [
            ("AES-128-CTR", "2b7e151628aed2a6abf7158809cf4f3c",
             "874d6191b620e3261bef6864990db6ce" "9806f66b7970fdff8617187bb9fffdff"
             "5ae4df3edbd5d35e5b4f09020db03eab" "1e031dda2fbe03d1792170a0f3009cee"),
            ("AES-256-CTR", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
             "601ec313775789a5b7a7f504bbf3d228" "f443e3ca4d62b59aca84e990cacaf5c5"
             "2b0930daa23de94ce87017ba2d84988d" "dfc9c58db67aada613c2dd08457941a6"),
        ]
        plain = bytes.fromhex(self.PLAIN)
        for name, key, expected in cases:
            with self.subTest(cipher=name):
                enc = ciphers.AesCtr(name, bytes.fromhex(key), bytes.fromhex(self.COUNTER))
                # Uneven pieces: the keystream runs on across calls.
                out = enc.process(plain[:5]) + enc.process(plain[5:37]) + enc.process(plain[37:])
                self.assertEqual(out.hex(), expected)

    def test_bad_iv_length(self):
        for iv in (bytes(15), bytes(17), b""):
            with self.assertRaises(ValueError):
                ciphers.AesCtr("AES-128-CTR", bytes(16), iv)


class CipherNames(unittest.TestCase):
    def test_built_cipher(self):
        cases = [("RC4", ("RC4", True)), ("AES-128-CTR", ("AES-128-CTR", True)),
                 ("None", ("RC4", False)), ("None-AES-256-CTR", ("AES-256-CTR", False)),
                 ("None-RC4", ("RC4", False))]
        for name, want in cases:
            self.assertEqual(ciphers.built_cipher(name), want, name)
        for bad in ("NoneX", "rc4", "RC4 ", "None-BF", "DES"):
            with self.assertRaises(ValueError, msg=bad):
                ciphers.built_cipher(bad)

    def test_ctr_iv_has_zero_counter_half(self):
        iv = ciphers.make_iv("AES-128-CTR")
        self.assertEqual((len(iv), iv[8:]), (16, bytes(8)))
        self.assertEqual(ciphers.make_iv("RC4"), b"")


if __name__ == "__main__":
    unittest.main()
