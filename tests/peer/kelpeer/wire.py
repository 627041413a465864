"""Wire value encoding: one code byte per value, then a payload whose size
the code byte tells. Written from the code-byte table, independently of the
client's own encoder, so that each side can catch the other's mistakes."""

import struct
from decimal import Decimal

# Decoded wire types (the numbers the client prints).
UNKNOWN, NULL, BLOB, OPAQUE, CLOB, UTF8, INT32, INT64, SCALED, DOUBLE, \
    DECIMAL, TIME, MILLISECONDS, NANOSECONDS, UUID, BOOLEAN, SCALED_TIME, \
    SCALED_DATE, SCALED_TIMESTAMP, ARRAY, DEBUG_BARRIER = range(21)

TYPE_NAMES = [
    "Unknown", "Null", "Blob", "Opaque", "Clob", "Utf8", "Int32", "Int64",
    "Scaled", "Double", "ArbitraryDecimal", "Time", "Milliseconds",
    "Nanoseconds", "UUID", "Boolean", "ScaledTime", "ScaledDate",
    "ScaledTimestamp", "Array", "DebugBarrier",
]


class WireError(Exception):
    """A value that cannot be decoded; `kind` is 8 (invalid data) or 48
    (buffer overrun), matching how the client classifies the same faults."""

    def __init__(self, kind, message):
        super().__init__(message)
        self.kind = kind


def type_name(t):
    return "EsType::" + TYPE_NAMES[t] if 0 <= t < len(TYPE_NAMES) else "Invalid EsType"


# ---------------------------------------------------------------- sizes

def signed_length(v):
    """Minimal number of big-endian two's complement bytes (0 for zero)."""
    if v == 0:
        return 0
    bits = (~v).bit_length() if v < 0 else v.bit_length()
    return bits // 8 + 1


def length32(v):
    """Minimal bytes of an unsigned 32-bit length, scale or identifier."""
    v &= 0xFFFFFFFF
    if v == 0:
        return 0
    if v & 0x80000000:
        return 4
    return v.bit_length() // 8 + 1


def _be(v, n):
    return (v & ((1 << (8 * n)) - 1)).to_bytes(n, "big") if n else b""


# ---------------------------------------------------------------- encoder

class Encoder:
    """Appends encoded values to a byte buffer."""

    def __init__(self):
        self.buf = bytearray()

    def bytes(self):
        return bytes(self.buf)

    def null(self):
        self.buf.append(1)
        return self

    def boolean(self, v):
        self.buf.append(2 if v else 3)
        return self

    def int(self, v, scale=0):
        v = int(v)
        n = signed_length(v)
        if scale:
            self.buf.append(60 + n)
            self.buf.append(scale & 0xFF)
            self.buf += _be(v, n)
        elif -10 <= v <= 31:
            self.buf.append(v + 20)
        else:
            if n > 8:
                raise OverflowError("integer does not fit 64 bits")
            self.buf.append(51 + n)
            self.buf += _be(v, n)
        return self

    def string(self, s):
        if s is None:
            return self.null()
        b = s.encode("utf-8") if isinstance(s, str) else bytes(s)
        if len(b) <= 39:
            self.buf.append(109 + len(b))
        else:
            k = length32(len(b))
            self.buf.append(68 + k)
            self.buf += _be(len(b), k)
        self.buf += b
        return self

    def opaque(self, b):
        if b is None:
            return self.null()
        b = bytes(b)
        if len(b) <= 39:
            self.buf.append(149 + len(b))
        else:
            k = length32(len(b))
            self.buf.append(72 + k)
            self.buf += _be(len(b), k)
        self.buf += b
        return self

    def double(self, f):
        raw = struct.pack(">d", float(f))
        n = len(raw.rstrip(b"\0"))
        self.buf.append(77 + n)
        self.buf += raw[:n]
        return self

    def _scaled_temporal(self, base, count, scale):
        m = max(signed_length(count), 1)
        self.buf.append(base + m)
        self.buf.append(scale & 0xFF)
        self.buf += _be(count, m)
        return self

    def scaled_date(self, count, scale=0):
        return self._scaled_temporal(200, count, scale)

    def scaled_time(self, count, scale=0):
        return self._scaled_temporal(208, count, scale)

    def scaled_timestamp(self, count, scale=0):
        return self._scaled_temporal(216, count, scale)

    def uuid(self, b16):
        if len(b16) != 16:
            raise ValueError("a UUID is 16 bytes")
        self.buf.append(200)
        self.buf += bytes(b16)
        return self

    def _lob(self, code, ident):
        n = max(signed_length(ident), 1)
        self.buf.append(code)
        self.buf.append(51 + n)
        self.buf += _be(ident, n)
        return self

    def blob_id(self, ident):
        return self._lob(8, ident)

    def clob_id(self, ident):
        return self._lob(9, ident)

    def decimal(self, unscaled, scale, sized):
        """An exact decimal: the integer form when it fits, else code 239
        (sized) or code 225 (one-byte scale and length)."""
        if 0 <= scale <= 19 and -(1 << 63) <= unscaled < (1 << 63):
            return self.int(unscaled, scale)
        sign = (unscaled > 0) - (unscaled < 0)
        mag = abs(unscaled)
        nbytes = (mag.bit_length() + 7) // 8
        words = (nbytes + 7) // 8
        magnitude = mag.to_bytes(words * 8, "big") if words else b""
        if sized:
            s = length32(scale)
            t = length32(len(magnitude))
            self.buf.append(239)
            self.buf.append(s)
            self.buf += _be(scale, s)
            self.buf += _be(sign, 1)
            self.buf.append(t)
            self.buf += _be(len(magnitude), t)
        else:
            if not 0 <= scale <= 255 or len(magnitude) > 255:
                raise OverflowError("decimal does not fit the one-byte form")
            self.buf.append(225)
            self.buf.append(scale)
            self.buf += _be(sign, 1)
            self.buf.append(len(magnitude))
        self.buf += magnitude
        return self

    def decimal_value(self, d, sized):
        sign, digits, exp = Decimal(d).as_tuple()
        unscaled = int("".join(map(str, digits)) or "0")
        if sign:
            unscaled = -unscaled
        if exp > 0:
            unscaled *= 10 ** exp
            exp = 0
        return self.decimal(unscaled, -exp, sized)


# ---------------------------------------------------------------- decoder

class Item:
    """One decoded value: its wire type, its Python value and its scale."""
    __slots__ = ("type", "value", "scale", "raw")

    def __init__(self, type_, value=None, scale=0, raw=None):
        self.type = type_
        self.value = value
        self.scale = scale
        self.raw = raw

    def __repr__(self):
        return "Item(%s, %r, scale=%d)" % (TYPE_NAMES[self.type], self.value, self.scale)

    def as_json(self):
        v = self.value
        if isinstance(v, (bytes, bytearray)):
            v = v.hex()
        elif isinstance(v, Decimal):
            v = str(v)
        out = {"type": TYPE_NAMES[self.type], "value": v}
        if self.scale:
            out["scale"] = self.scale
        if self.type == DECIMAL and isinstance(self.raw, int):
            out["code"] = self.raw       # 225: one-byte form, 239: sized form
        return out


def _code_type(c):
    if c == 1:
        return NULL
    if c in (2, 3):
        return BOOLEAN
    if c == 8 or 189 <= c <= 193:
        return BLOB
    if c == 9 or 194 <= c <= 198:
        return CLOB
    if 10 <= c <= 55:
        return INT32
    if 56 <= c <= 59:
        return INT64
    if 60 <= c <= 68:
        return SCALED
    if 69 <= c <= 72 or 109 <= c <= 148:
        return UTF8
    if 73 <= c <= 76 or 149 <= c <= 188:
        return OPAQUE
    if 77 <= c <= 85:
        return DOUBLE
    if 86 <= c <= 94:
        return MILLISECONDS
    if 95 <= c <= 103:
        return NANOSECONDS
    if 104 <= c <= 108:
        return TIME
    if c in (199, 225, 239):
        return DECIMAL
    if c == 200:
        return UUID
    if 201 <= c <= 208:
        return SCALED_DATE
    if 209 <= c <= 216:
        return SCALED_TIME
    if 217 <= c <= 224:
        return SCALED_TIMESTAMP
    if 231 <= c <= 238:
        return ARRAY
    if c == 240:
        return DEBUG_BARRIER
    return UNKNOWN


def _fixed_length(c):
    """Bytes that always follow the code byte (0 when none or self-sized)."""
    if c in (8, 9, 60):
        return 1
    if 52 <= c <= 59:
        return c - 51
    if 61 <= c <= 68:
        return c - 60 + 1
    if 78 <= c <= 85:
        return c - 77
    if 87 <= c <= 94:
        return c - 86
    if 96 <= c <= 103:
        return c - 95
    if 105 <= c <= 108:
        return c - 104
    if 109 <= c <= 148:
        return c - 109
    if 149 <= c <= 188:
        return c - 149
    if 190 <= c <= 193:
        return c - 189
    if 195 <= c <= 198:
        return c - 194
    if c == 200:
        return 16
    if 201 <= c <= 208:
        return c - 200 + 1
    if 209 <= c <= 216:
        return c - 208 + 1
    if 217 <= c <= 224:
        return c - 216 + 1
    if 231 <= c <= 238:
        return c - 230
    return 0


def _signed(b):
    return int.from_bytes(b, "big", signed=True) if b else 0


class Decoder:
    """Reads values one at a time from a received payload."""

    def __init__(self, data, pos=0):
        self.data = bytes(data)
        self.pos = pos
        self.end = len(self.data)

    def at_end(self):
        return self.pos >= self.end

    def _overrun(self, what, need, avail):
        raise WireError(48, "Buffer overrun: %s overrun (need: %u  available: %u)" % (what, need, avail))

    def decode(self):
        d = self.data
        if self.pos >= self.end:
            raise WireError(48, "Buffer overrun: Buffer overrun")
        start = self.pos
        c = d[start]
        t = _code_type(c)
        name = type_name(t)
        k = _fixed_length(c)
        avail = self.end - start - 1
        if k > 0 and avail < k:
            self.pos = start + 1 + k
            self._overrun(name, k, avail)
        p = start + 1
        if c == 0:
            self.pos = p
            raise WireError(8, "Invalid data stream: Invalid code byte")
        if c in (1, 240):
            self.pos = p
            return Item(t)
        if c in (2, 3):
            self.pos = p
            return Item(t, c == 2)
        if c in (8, 9):
            inner = d[p]
            if not 52 <= inner <= 59:
                self.pos = p + 1
                raise WireError(8, "Invalid data stream: incorrect LobId integer code %02x" % inner)
            n = inner - 51
            if self.end - (p + 1) < n:
                self.pos = p + 1 + n
                self._overrun(name, n, self.end - (p + 1))
            self.pos = p + 1 + n
            return Item(t, _signed(d[p + 1:p + 1 + n]))
        if 10 <= c <= 51:
            self.pos = p
            return Item(t, c - 20)
        if 52 <= c <= 59:
            n = c - 51
            self.pos = p + n
            return Item(t, _signed(d[p:p + n]))
        if 60 <= c <= 68:
            n = c - 60
            scale = d[p]
            self.pos = p + 1 + n
            return Item(t, _signed(d[p + 1:p + 1 + n]), scale)
        if 69 <= c <= 76:
            k = c - 68 if c <= 72 else c - 72
            if avail < k:
                self.pos = p + k
                raise WireError(48, "Buffer overrun: %s count overrun (need: %u  available: %u)" % (name, k, avail))
            length = int.from_bytes(d[p:p + k], "big")
            q = p + k
            if self.end - q < length:
                self.pos = q + length
                self._overrun(name, length, self.end - q)
            self.pos = q + length
            return self._bytes_item(t, d[q:q + length])
        if 77 <= c <= 85:
            n = c - 77
            self.pos = p + n
            return Item(t, struct.unpack(">d", d[p:p + n].ljust(8, b"\0"))[0])
        if c in (86, 95):
            self.pos = p
            return Item(t, 0)
        if 87 <= c <= 94:
            self.pos = p + c - 86
            return Item(t, _signed(d[p:self.pos]), 3)
        if 96 <= c <= 103:
            self.pos = p + c - 95
            return Item(t, _signed(d[p:self.pos]), 9)
        if 104 <= c <= 108:
            self.pos = p + c - 104
            return Item(t, _signed(d[p:self.pos]), 3)
        if 109 <= c <= 188:
            n = k
            self.pos = p + n
            return self._bytes_item(t, d[p:p + n])
        if c in (189, 194):
            self.pos = p
            return Item(t, 0)
        if 190 <= c <= 198:
            self.pos = p + k
            return Item(t, _signed(d[p:self.pos]))
        if c == 199:
            self.pos = p
            raise WireError(8, "Invalid data stream: Attempt to read old bignum")
        if c == 200:
            self.pos = p + 16
            return Item(t, d[p:p + 16])
        if 201 <= c <= 224:
            n = k - 1
            scale = d[p]
            self.pos = p + 1 + n
            return Item(t, _signed(d[p + 1:p + 1 + n]), scale)
        if c == 225:
            if avail < 3:
                self.pos = p + 3
                raise WireError(48, "Buffer overrun: %s:2 prequal overrun (need: %u  available: %u)" % (name, 3, avail))
            scale = d[p]
            sign = _signed(d[p + 1:p + 2])
            length = d[p + 2]
            q = p + 3
            if self.end - q < length:
                self.pos = q + length
                raise WireError(48, "Buffer overrun: %s:2 overrun (need: %u  available: %u)" % (name, length, self.end - q))
            self.pos = q + length
            item = self._decimal(sign, d[q:q + length], scale)
            item.raw = c
            return item
        if 226 <= c <= 230:
            self.pos = p
            raise WireError(8, "Invalid data stream: Attempt to read Lob Stream")
        if 231 <= c <= 238:
            self.pos = p + k
            return Item(t, _signed(d[p:self.pos]))
        if c == 239:
            item = self._decimal3(p, name)
            item.raw = c
            return item
        self.pos = p
        raise WireError(8, "Invalid data stream: Unknown code byte %02x" % c)

    def _bytes_item(self, t, b):
        if t == OPAQUE:
            return Item(t, bytes(b))
        try:
            return Item(t, b.decode("utf-8"), raw=bytes(b))
        except UnicodeDecodeError:
            return Item(t, None, raw=bytes(b))

    def _decimal(self, sign, magnitude, scale):
        unscaled = int.from_bytes(magnitude, "big")
        # Built from its digits: scaleb would round to the context's 28 digits.
        digits = tuple(int(c) for c in str(unscaled))
        return Item(DECIMAL, Decimal((1 if sign < 0 and unscaled else 0, digits, -scale)), scale)

    def _decimal3(self, p, name):
        d = self.data

        def need(q, n, what):
            if self.end - q < n:
                self.pos = q + n
                raise WireError(48, "Buffer overrun: %s:3 %s overrun (need: %u  available: %u)"
                                % (name, what, n, max(self.end - q, 0)))

        need(p, 1, "scale")
        s = d[p]
        p += 1
        if s > 4:
            self.pos = p
            raise WireError(8, "Invalid data stream: %s:3 invalid scale size %u" % (name, s))
        need(p, s, "scale")
        scale = _signed(d[p:p + s])
        p += s
        need(p, 2, "sign")
        sign = _signed(d[p:p + 1])
        t = d[p + 1]
        p += 2
        if t > 4:
            self.pos = p
            raise WireError(8, "Invalid data stream: %s:3 invalid length size %u" % (name, t))
        need(p, t, "length")
        length = int.from_bytes(d[p:p + t], "big")
        p += t
        if self.end - p < length:
            self.pos = p + length
            raise WireError(48, "Buffer overrun: %s:3 overrun (need: %u  available: %u)" % (name, length, self.end - p))
        self.pos = p + length
        return self._decimal(sign, d[p:p + length], scale)

    def decode_all(self):
        items = []
        while not self.at_end():
            items.append(self.decode())
        return items


def scaled_to_decimal(item):
    """The exact value of an integer, scaled or decimal item."""
    if item.type == DECIMAL:
        return item.value
    return Decimal(item.value).scaleb(-item.scale)
