"""Wire value encoding: the published byte examples, decoder failures and
round trips."""

import struct
import unittest
from decimal import Decimal

from kelpeer import wire
from kelpeer.wire import Decoder, Encoder, WireError


def enc(fn, *args):
    e = Encoder()
    getattr(e, fn)(*args)
    return e.bytes()


class ByteExamples(unittest.TestCase):
    def test_encodings(self):
        cases = [
            (("int", 0), "14"),
            (("int", 31), "33"),
            (("int", 32), "3420"),
            (("int", -10), "0a"),
            (("int", -11), "34f5"),
            (("int", -1), "13"),
            (("int", 128), "350080"),
            (("int", -(1 << 63)), "3b80" + "00" * 7),
            (("int", 12345, 2), "3e023039"),
            (("int", 0, 2), "3c02"),
            (("double", 0.0), "4d"),
            (("double", 1.0), "4f3ff0"),
            (("double", -0.0), "4e80"),
            (("string", "abc"), "70616263"),
            (("string", None), "01"),
            (("opaque", b""), "95"),
            (("boolean", True), "02"),
            (("boolean", False), "03"),
            (("blob_id", 5), "083405"),
            (("blob_id", 0), "083400"),
            (("scaled_date", 0, 0), "c90000"),
            (("scaled_timestamp", 1, 6), "d90601"),
            (("decimal", 15, 1, False), "3d010f"),
            (("decimal", 15, 1, True), "3d010f"),
            (("decimal", 1, 20, True), "ef011401010800000000000000" + "01"),
            (("decimal", 0, 25, True), "ef01190000"),
            (("int", 31), "33"),
        ]
        for (fn, *args), hexbytes in cases:
            with self.subTest(fn=fn, args=args):
                self.assertEqual(enc(fn, *args).hex(), hexbytes)

    def test_text_lengths(self):
        for n, prefix in [(39, bytes([148])), (40, b"\x45\x28"),
                          (128, b"\x46\x00\x80"), (300, b"\x46\x01\x2c")]:
            with self.subTest(n=n):
                self.assertEqual(enc("string", "x" * n), prefix + b"x" * n)

    def test_double_uses_all_bytes_when_last_is_not_zero(self):
        v = 0.1
        self.assertEqual(enc("double", v), bytes([85]) + struct.pack(">d", v))

    def test_request_code_sizes(self):
        self.assertEqual(enc("int", 31), bytes([51]))
        self.assertEqual(enc("int", 32), bytes([52, 32]))


class DecoderFailures(unittest.TestCase):
    def test_messages(self):
        cases = [
            ("", 48, "Buffer overrun: Buffer overrun"),
            ("00", 8, "Invalid data stream: Invalid code byte"),
            ("05", 8, "Invalid data stream: Unknown code byte 05"),
            ("3501", 48, "Buffer overrun: EsType::Int32 overrun (need: 2  available: 1)"),
            ("0860", 8, "Invalid data stream: incorrect LobId integer code 60"),
            ("c7", 8, "Invalid data stream: Attempt to read old bignum"),
            ("e2", 8, "Invalid data stream: Attempt to read Lob Stream"),
            ("ef05", 8, "Invalid data stream: EsType::ArbitraryDecimal:3 invalid scale size 5"),
            ("ef", 48, "Buffer overrun: EsType::ArbitraryDecimal:3 scale overrun (need: 1  available: 0)"),
            ("4605", 48, "Buffer overrun: EsType::Utf8 count overrun (need: 2  available: 1)"),
        ]
        for hexbytes, kind, message in cases:
            with self.subTest(bytes=hexbytes):
                with self.assertRaises(WireError) as ctx:
                    Decoder(bytes.fromhex(hexbytes)).decode()
                self.assertEqual(ctx.exception.kind, kind)
                self.assertEqual(str(ctx.exception), message)

    def test_zero_forms(self):
        for code, scale in [(0x56, 0), (0x5F, 0), (0x68, 3)]:
            item = Decoder(bytes([code])).decode()
            self.assertEqual((item.value, item.scale), (0, scale))

    def test_short_decimal_magnitude_equals_padded_one(self):
        short = Decoder(bytes.fromhex("e1020101" + "07")).decode()
        padded = Decoder(bytes.fromhex("e1020108" + "00" * 7 + "07")).decode()
        self.assertEqual(short.value, Decimal("0.07"))
        self.assertEqual(short.value, padded.value)


class RoundTrips(unittest.TestCase):
    def test_every_form_decodes_back(self):
        e = Encoder()
        values = [
            ("int", (0,), wire.INT32, 0), ("int", (-129,), wire.INT32, -129),
            ("int", (1 << 40,), wire.INT64, 1 << 40), ("int", (-5, 3), wire.SCALED, -5),
            ("string", ("é" * 50,), wire.UTF8, "é" * 50),
            ("opaque", (b"\x00\x01" * 30,), wire.OPAQUE, b"\x00\x01" * 30),
            ("double", (-2.5e300,), wire.DOUBLE, -2.5e300),
            ("boolean", (False,), wire.BOOLEAN, False), ("null", (), wire.NULL, None),
            ("scaled_time", (-3600, 0), wire.SCALED_TIME, -3600),
            ("scaled_timestamp", (1700000000123456, 6), wire.SCALED_TIMESTAMP, 1700000000123456),
            ("uuid", (bytes(range(16)),), wire.UUID, bytes(range(16))),
            ("clob_id", (-1,), wire.CLOB, -1),
        ]
        for fn, args, _, _ in values:
            getattr(e, fn)(*args)
        for sized in (False, True):
            e.decimal(-(10 ** 30 + 7), 4, sized)
        e.decimal(12, 200, True)
        e.decimal(-3, -2, True)
        d = Decoder(e.bytes())
        for fn, _, t, v in values:
            item = d.decode()
            self.assertEqual((item.type, item.value), (t, v), fn)
        for _ in range(2):
            # Exact: all 31 digits, not the 28 of the default context.
            self.assertEqual(str(d.decode().value), "-100000000000000000000000000.0007")
        self.assertEqual(d.decode().value, Decimal(12).scaleb(-200))
        self.assertEqual(d.decode().value, Decimal(-300))
        self.assertTrue(d.at_end())


if __name__ == "__main__":
    unittest.main()
