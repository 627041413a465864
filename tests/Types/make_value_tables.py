#!/usr/bin/env python3
"""Writes the reference table of the value conversion and arithmetic tests.

Every expected result comes from Python itself: '%.16g' formatting of
doubles and the decimal module for exact arithmetic and comparison.
Usage: make_value_tables.py <output directory>

value_cases.txt, one case a line:
    dtext <16 hex digits of the double's bits> = <'%.16g' text>
    <op> <kind> <text> <kind> <text> = <result text> | !<code>
        op: add sub mul mod cmp; kind: p (the text parsed to the number type
        it fits), n (an exact decimal), s (a 64-bit scaled number, cmp only).
        cmp gives -1, 0 or 1.

bound_cases.txt, one case a line:
    <below|above> <kind> <text> <type> <scale> = <result text> | false
        the nearest value of the type (smallint, integer, bigint, scaled) at
        that scale strictly below or above the number, false when there is
        none; kind as above (p or n).

coerce_cases.txt, one case a line:
    <kind> <text> <type> <scale> = <result text> | !-8
        a number coerced into a column of the type (smallint, integer,
        bigint, scaled, numeric) and scale; kind p or n as above, or d (the
        double nearest the text). A coercion never drops fraction digits of
        an exact number; a double becomes the decimal its digits spell, and
        one of 16 or more digits is refused.

divide_cases.txt, one case a line:
    <m1> <s1> <m2> <s2> <t> = <result text> | !-5
        the 64-bit scaled division of m1 x 10^-s1 by m2 x 10^-s2 at t
        fraction digits: both operands cut to t digits, the quotient rounded
        half away from zero at the divider's working precision, then at t.
"""

import decimal
import math
import os
import random
import struct
import sys
from decimal import Decimal

decimal.setcontext(decimal.Context(prec=1000, rounding=decimal.ROUND_HALF_UP, traps=[]))


def double_cases(rng):
    specials = [0.0, -0.0, 1.0, -1.0, 0.1, 1 / 3, 2.5, 1e16, 1e15, 123456789012345678.0,
                1e-5, 1e-4, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                float("inf"), float("-inf"), float("nan"), -float("nan"), 9007199254740993.0,
                0.30000000000000004, 100.0, 1e100, 1e-100]
    values = list(specials)
    for _ in range(2000):
        values.append(struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0])
    for _ in range(1000):
        values.append(rng.uniform(-1e6, 1e6) * 10 ** rng.randint(-20, 20))
    for _ in range(300):
        values.append(rng.randint(-10 ** 17, 10 ** 17) / 10 ** rng.randint(0, 17))
    for x in values:
        bits = struct.unpack("<Q", struct.pack("<d", x))[0]
        yield "dtext %016x = %s" % (bits, "%.16g" % x)


def number_text(rng, digits, scale):
    magnitude = rng.randint(0, 10 ** digits - 1)
    if rng.random() < 0.1:
        magnitude = 10 ** digits - 1
    sign = "-" if rng.random() < 0.4 else ""
    text = str(magnitude).rjust(scale + 1, "0")
    if scale:
        text = text[:-scale] + "." + text[-scale:]
    return sign + text


def plain(d):
    """The value as a plain decimal text (no exponent)."""
    return "{:f}".format(d)


def arithmetic_cases(rng):
    for _ in range(4000):
        op = rng.choice(["add", "sub", "mul", "mod", "cmp"])
        kinds = ["p", "n", "s"] if op == "cmp" else ["p", "n"]
        operands = []
        for _ in range(2):
            kind = rng.choice(kinds)
            digits = rng.choice([1, 2, 4, 5, 9, 10, 15, 18, 19, 20, 25, 40])
            scale = rng.randint(0, min(digits, 8))
            if kind == "s":
                digits = min(digits, 18)
                scale = min(scale, digits)
            operands.append((kind, number_text(rng, digits, scale)))
        if rng.random() < 0.15:
            kind = operands[1][0]
            if kind == "s" and len(operands[0][1].replace("-", "").replace(".", "")) > 18:
                kind = "n"
            operands[1] = (kind, operands[0][1])  # equal values, other kind
        a, b = Decimal(operands[0][1]), Decimal(operands[1][1])
        if op == "add":
            result = plain(a + b)
        elif op == "sub":
            result = plain(a - b)
        elif op == "mul":
            result = plain(a * b)
        elif op == "mod":
            result = "!-5" if b == 0 else plain(a % b)
        else:
            result = str((a > b) - (a < b))
        yield "%s %s %s %s %s = %s" % (op, operands[0][0], operands[0][1], operands[1][0],
                                       operands[1][1], result)


INT64 = (-2 ** 63, 2 ** 63 - 1)
RANGES = {"smallint": (-2 ** 15, 2 ** 15 - 1), "integer": (-2 ** 31, 2 ** 31 - 1),
          "bigint": INT64, "scaled": INT64}


def unscaled(d):
    """The integer and scale of d with trailing fraction zeros dropped."""
    sign, digits, exponent = d.normalize().as_tuple()
    if exponent > 0:
        return int(d), 0
    return int(d.scaleb(-exponent)), -exponent


def nearest(x, kind, dtype, scale, below):
    """The nearest multiple of 10^-scale strictly below/above x that an index
    bound of the type can hold, or None. Index bounds stay in the integer
    range of the type; a narrow type is not searched when x itself lies
    outside it, and a decimal whose digits pass 64 bits is not searched when
    it does not fit 64 bits at the wanted scale either."""
    lo, hi = RANGES[dtype]
    if kind == "n" and x < 0:
        r = nearest(-x, kind, dtype, scale, not below)
        return None if r is None else -r
    b = int(x.scaleb(scale))  # truncated toward zero
    narrow = dtype in ("smallint", "integer")
    if narrow and not lo <= b <= hi:
        return None
    if kind == "n":
        m, _ = unscaled(x)
        if not INT64[0] <= m <= INT64[1] and not INT64[0] <= b <= INT64[1]:
            return None
    b = max(INT64[0], min(INT64[1], b))
    at = Decimal(b).scaleb(-scale)
    if below and not at < x:
        if b == lo:
            return None
        b -= 1
    elif not below and not at > x:
        if b == hi:
            return None
        b += 1
    return Decimal(b).scaleb(-scale)


def bound_cases(rng):
    for _ in range(1500):
        kind = rng.choice(["p", "n"])
        digits = rng.choice([1, 2, 3, 5, 6, 9, 10, 11, 17, 18] + ([19, 20, 22, 25] if kind == "n" else []))
        scale = rng.randint(0, min(digits, 6))
        text = number_text(rng, digits, scale)
        if rng.random() < 0.1:
            text = rng.choice(["32767", "-32768", "32768", "-32769", "2147483647", "-2147483648",
                               "9223372036854775807", "-9223372036854775807", "0", "-0.5", "0.5"])
        dtype = rng.choice(["smallint", "integer", "bigint", "scaled"])
        dscale = rng.choice([0, 0, 1, 2, 3, 5])
        below = rng.random() < 0.5
        r = nearest(Decimal(text), kind, dtype, dscale, below)
        yield "%s %s %s %s %d = %s" % ("below" if below else "above", kind, text, dtype, dscale,
                                       "false" if r is None else plain(r))


def round_half_away(n, d):
    """n / d to the nearest integer, halves away from zero."""
    q, r = divmod(abs(n), abs(d))
    if 2 * r >= abs(d):
        q += 1
    return q if (n < 0) == (d < 0) else -q


def digit_count(m):
    return len(str(abs(m)))


def divide_cases(rng):
    made = 0
    while made < 1500:
        ops = []
        for _ in range(2):
            digits = rng.choice([1, 2, 3, 5, 8, 10, 12, 15, 18])
            m = rng.randint(-10 ** digits + 1, 10 ** digits - 1)
            ops.append((m, rng.randint(0, 6)))
        t = rng.randint(0, 8)
        # Only divisions that stay in 64 bits throughout.
        fits = all(t + max(digit_count(m) if m else 0, s) - s <= 19 for m, s in ops)
        x = int(Decimal(ops[0][0]).scaleb(t - ops[0][1]))
        y = int(Decimal(ops[1][0]).scaleb(t - ops[1][1]))
        if not fits or abs(x) >= 2 ** 63 or abs(y) >= 2 ** 63:
            continue
        if y == 0:
            result = "!-5"
        else:
            extra = digit_count(y) - digit_count(x) + 1 if digit_count(y) >= digit_count(x) else 0
            places = max(extra, max(t, 6))
            if places > 18 or abs(x) * 10 ** places >= 2 ** 63 - 1:
                continue
            q = round_half_away(x * 10 ** places, y)
            result = plain(Decimal(round_half_away(q, 10 ** (places - t))).scaleb(-t))
        made += 1
        yield "%d %d %d %d %d = %s" % (ops[0][0], ops[0][1], ops[1][0], ops[1][1], t, result)


def double_decimal(x):
    """The decimal a double turns into: multiplied by ten (in double
    arithmetic) until whole, then trailing fraction zeros dropped."""
    places = 0
    while x != math.trunc(x):
        x *= 10
        places += 1
    m = int(x)
    while places and m % 10 == 0:
        m //= 10
        places -= 1
    return m, places


def coerce_exact(m, s, dtype, t):
    value = Decimal(m).scaleb(-s)
    if dtype == "numeric":
        return plain(value.quantize(Decimal(1).scaleb(-t), rounding=decimal.ROUND_HALF_UP))
    if s > t:
        return "!-8"
    lifted = m * 10 ** (t - s)
    lo, hi = RANGES[dtype]
    if not INT64[0] <= m <= INT64[1] or not lo <= lifted <= hi:
        return "!-8"
    return plain(value)


def coerce_cases(rng):
    for _ in range(1500):
        kind = rng.choice(["p", "n", "d"])
        digits = rng.choice([1, 2, 3, 4, 5, 6, 9, 10, 12, 15, 18] + ([20, 24] if kind != "d" else []))
        scale = rng.randint(0, min(digits, 6))
        text = number_text(rng, digits, scale)
        if "." in text:
            text = text.rstrip("0").rstrip(".")  # no trailing fraction zeros
        if text in ("-", "-0", ""):
            text = "0"
        if kind == "d" and rng.random() < 0.2:
            text = repr(rng.uniform(-1000, 1000))
        dtype = rng.choice(["smallint", "integer", "bigint", "scaled", "numeric"])
        t = rng.choice([0, 1, 2, 3, 5])
        if kind == "d":
            m, s = double_decimal(float(text))
            result = "!-8" if len(str(abs(m))) >= 16 else coerce_exact(m, s, dtype, t)
        else:
            d = Decimal(text)
            s = max(0, -d.as_tuple().exponent)
            result = coerce_exact(int(d.scaleb(s)), s, dtype, t)
        yield "%s %s %s %d = %s" % (kind, text, dtype, t, result)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20261214)
    with open(os.path.join(out, "value_cases.txt"), "w") as f:
        for line in double_cases(rng):
            f.write(line + "\n")
        for line in arithmetic_cases(rng):
            f.write(line + "\n")
    with open(os.path.join(out, "coerce_cases.txt"), "w") as f:
        for line in coerce_cases(random.Random(20261217)):
            f.write(line + "\n")
    with open(os.path.join(out, "divide_cases.txt"), "w") as f:
        for line in divide_cases(random.Random(20261216)):
            f.write(line + "\n")
    with open(os.path.join(out, "bound_cases.txt"), "w") as f:
        for line in bound_cases(random.Random(20261215)):
            f.write(line + "\n")


if __name__ == "__main__":
    main()
