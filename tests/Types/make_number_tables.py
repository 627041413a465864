#!/usr/bin/env python3
"""Writes the reference tables of the exact-decimal and scaled-number tests.

Every expected result comes from Python's decimal module; this script only
chooses operands and the number of decimal places the quotients keep.
Usage: make_number_tables.py <output directory>

decimal_cases.txt, one case a line:
    <op> <operand>... = <text> <digits>      exact result (our text form and
                                             the digit count of the stored integer)
    <op> <operand>... = !                    the operation fails with SQL error -5
    parse <text> = MathException             the parser reports an overflow
ops: add sub mul div mod cmp round rescale floor ceiling parse

scaled_cases.txt, one case a line (64-bit mantissas):
    sparse <text> = <mantissa> <scale> <trailingZeros> | MathException | malformed
    <op> <m> <s> <n> <t> = <text> <kind>     number op number
    <op>i <m> <s> <a> = <text> <kind>        number op integer
    pow <m> <s> <e> = <text> <kind>
kind: scaled (the result must stay a 64-bit scaled number), exact (it cannot)
or any (either is right).
"""

import decimal
import os
import random
import sys
from decimal import Decimal

LIMIT = 25000
sys.set_int_max_str_digits(0)
INT64_MIN = -(2 ** 63)
INT64_MAX = 2 ** 63 - 1

CTX = decimal.Context(prec=400000, rounding=decimal.ROUND_HALF_UP,
                      Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN, traps=[])
decimal.setcontext(CTX)


def stored(d):
    """(sign, digits, scale) the way a decimal keeps the value: no trailing
    fraction zeros, scale never negative; zero has no digits. Kept as text:
    the large values would make integer conversions slow."""
    sign, digits, exp = d.as_tuple()
    text = "".join(map(str, digits)).lstrip("0")
    if not text:
        return "", "", 0
    minus = "-" if sign else ""
    if exp >= 0:
        return minus, text + "0" * exp, 0
    kept = text.rstrip("0")
    dropped = min(len(text) - len(kept), -exp)
    return minus, text[:len(text) - dropped], -exp - dropped


def digit_count(d):
    """Decimal digits of the stored integer; 1 for zero."""
    return max(1, len(stored(d)[1]))


def stored_integer(d):
    sign, digits, _ = stored(d)
    return int(sign + (digits or "0"))


def text_form(d):
    """Our printed form: plain notation, no trailing fraction zeros, no zero
    before the point (.05, -.5)."""
    sign, digits, scale = stored(d)
    if not digits:
        return "0"
    if scale == 0:
        return sign + digits
    if len(digits) > scale:
        return sign + digits[:-scale] + "." + digits[-scale:]
    return sign + "." + "0" * (scale - len(digits)) + digits


def plain(integer, scale):
    """Operand text in plain notation, trailing zeros kept."""
    return format(Decimal(integer).scaleb(-scale), "f")


def result(d):
    return "%s %d" % (text_form(d), digit_count(d))


def value(text):
    return CTX.create_decimal(text)


def random_integer(rng, digits):
    shape = rng.random()
    if digits == 1:
        return rng.randint(0, 9)
    if shape < 0.1:
        return 10 ** digits - 1                       # all nines: carries
    if shape < 0.2:
        return 10 ** (digits - 1)                     # one and zeros
    if shape < 0.3:
        lead = rng.randint(1, 9)                      # trailing zeros
        return lead * 10 ** (digits - 1) + rng.randint(0, 9) * 10 ** (digits // 2)
    return rng.randint(10 ** (digits - 1), 10 ** digits - 1)


SMALL = [1, 2, 3, 9, 10, 17, 18, 19, 20, 21, 38, 39, 40, 77]
LARGE = [100, 255, 1000, 4000, 12500, 24999, 25000]


def random_operand(rng, large=0.05):
    digits = rng.choice(LARGE if rng.random() < large else SMALL)
    integer = random_integer(rng, digits)
    if rng.random() < 0.45:
        integer = -integer
    roll = rng.random()
    if roll < 0.3:
        scale = 0
    elif roll < 0.85:
        scale = rng.randint(0, min(digits, 40))
    else:
        scale = digits + rng.randint(1, 30)           # magnitude below 1
    # Every digit after the point is collected, zeros too: keep within the limit.
    return integer, min(scale, LIMIT)


def aligned_digits(d, target):
    """Digits of the integer aligned to the target scale; zero aligns freely."""
    if not stored(d)[1]:
        return 0
    return digit_count(d) + (target - stored(d)[2])


def decimal_cases(rng):
    lines = []

    def emit(op, operands, outcome):
        lines.append("%s %s = %s" % (op, " ".join(operands), outcome))

    # add, sub, mul, cmp: exact
    for _ in range(400):
        a, sa = random_operand(rng, 0.08)
        b, sb = random_operand(rng, 0.08)
        if rng.random() < 0.15:
            b, sb = -a, sa                               # cancellation to zero
        ta, tb = plain(a, sa), plain(b, sb)
        da, db = value(ta), value(tb)
        target = max(stored(da)[2], stored(db)[2])
        too_wide = aligned_digits(da, target) > LIMIT or aligned_digits(db, target) > LIMIT
        for op, exact in (("add", da + db), ("sub", da - db)):
            fails = too_wide or digit_count(exact) > LIMIT
            emit(op, (ta, tb), "!" if fails else result(exact))
        product = da * db
        emit("mul", (ta, tb), "!" if digit_count(product) > LIMIT else result(product))
        emit("cmp", (ta, tb), str((da > db) - (da < db)))

    # div and mod: quotients at the places the division keeps
    def division(ta, tb):
        da, db = value(ta), value(tb)
        ka, kb = stored(da)[2], stored(db)[2]
        n, m = digit_count(da), digit_count(db)
        extra = m - n + 1 if m >= n else 0
        carry = ka - kb if ka > kb else 0
        target = max(ka, kb, 6)
        places = target - carry if extra + carry < target else extra
        shift = places + (kb - ka if kb > ka else 0)
        if stored(da)[1] == "" or shift + n <= LIMIT:
            quotient_scale = ka - kb + places if ka > kb else places
            emit("div", (ta, tb), result(half_away(da, db, quotient_scale)))
        else:
            emit("div", (ta, tb), "!")
        common = max(ka, kb)
        if aligned_digits(da, common) > LIMIT or aligned_digits(db, common) > LIMIT:
            emit("mod", (ta, tb), "!")
        else:
            emit("mod", (ta, tb), result(CTX.remainder(da, db)))

    for _ in range(300):
        a, sa = random_operand(rng, 0.06)
        b, sb = random_operand(rng, 0.06)
        if b == 0:
            b = rng.choice([1, -7, 3])
        division(plain(a, sa), plain(b, sb))
    # exact halves at the last kept place, which must go away from zero
    for ta, tb in (("1000001", "2000000"), ("-1000001", "2000000"), ("1000001", "-2000000"),
                   ("-1000001", "-2000000"), ("-0.0000025", "2"), ("0.0000025", "-2"),
                   ("1", "3"), ("2", "3"), ("-2", "3"), ("1", "-8"), ("-1", "1600000")):
        division(ta, tb)

    # round, rescale, floor, ceiling
    for _ in range(300):
        a, sa = random_operand(rng)
        if rng.random() < 0.3 and sa > 0:
            a = a - a % 10 + 5 if a >= 0 else a - (a % -10) - 5   # an exact half
        ta = plain(a, sa)
        da = value(ta)
        ka = stored(da)[2]
        places = rng.randint(-5, ka + 3) if ka < 60 else rng.randint(ka - 40, ka + 3)
        rounded = da.quantize(Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)
        if places >= 0 and places >= ka:
            rounded = da
        emit("round", (ta, str(places)), "!" if digit_count(rounded) > LIMIT
             else result(rounded))
        # rescale neither rounds nor drops zeros: the digit count is that of
        # the integer at the new scale
        places = rng.randint(0, ka + 5)
        if places >= ka and digit_count(da) + places - ka > LIMIT:
            emit("rescale", (ta, str(places)), "!")
        else:
            moved = da.quantize(Decimal(1).scaleb(-places), rounding=decimal.ROUND_DOWN)
            emit("rescale", (ta, str(places)),
                 "%s %d" % (text_form(moved), len(moved.as_tuple().digits)))
        emit("floor", (ta,), result(da.to_integral_value(rounding=decimal.ROUND_FLOOR)))
        emit("ceiling", (ta,), result(da.to_integral_value(rounding=decimal.ROUND_CEILING)))

    # text forms: every way of writing a number the parser takes
    for _ in range(300):
        a, sa = random_operand(rng)
        style = rng.randrange(5)
        if style == 0:
            text = plain(a, sa)
        elif style == 1:
            text = "%sE%d" % (a, -sa)
        elif style == 2:
            text = "%se%+d" % (plain(a, sa), rng.randint(-30, 30))
        elif style == 3:
            sign = "-" if a < 0 else rng.choice(["", "+"])
            text = sign + "000" + plain(abs(a), sa) + "00" * (sa > 0)
        else:
            text = "%s%s0x%X" % ("-" if a < 0 else "", "", abs(a))
        if text.startswith("-") and "0x" in text:
            expected = value(str(-int(text[3:], 16)))
        elif "0x" in text:
            expected = value(str(int(text[2:], 16)))
        else:
            expected = value(text)
        if parse_overflows(text):
            emit("parse", (text,), "MathException")
        else:
            emit("parse", (text,), result(expected))
    for text in ("0", "-0", "000", "0.0", "-0.000", "0e7", "0E-12", "1e3", "1.5E-2",
                 "9" * LIMIT, "1" + "0" * (LIMIT - 1), "9" * LIMIT + "e-25000",
                 "." + "0" * 24999 + "1"):
        emit("parse", (text,), result(value(text)))
    for text in ("9" * (LIMIT + 1), "1" + "0" * LIMIT, "1e25000", "1e4294967296",
                 "1" * 20000 + "e5001"):
        emit("parse", (text,), "MathException")
    return lines


def parse_overflows(text):
    """Whether the decimal parser must report an overflow: more than LIMIT
    digits collected (zeros before the point are skipped, zeros after it
    are kept), or a positive exponent that lifts them beyond LIMIT."""
    body = text.lstrip("+-")
    if body.startswith("0x"):
        return len(body[2:].lstrip("0")) > LIMIT
    exponent = 0
    lowered = body.lower()
    if "e" in lowered:
        lowered, exp_text = lowered.split("e")
        exponent = int(exp_text)
    whole, _, fraction = lowered.partition(".")
    collected = len(whole.lstrip("0")) + len(fraction)
    if exponent >= 2 ** 32:
        return True
    excess = exponent - len(fraction)
    return collected > LIMIT or (excess > 0 and collected + excess > LIMIT)


def half_away(dividend, divisor, places):
    """dividend / divisor rounded half away from zero to the places: the
    truncated quotient and its remainder, both exact, decide the last digit
    (a rounded long quotient could land on a half that is not one)."""
    numerator = dividend.scaleb(places)
    quotient = CTX.divide_int(numerator, divisor)
    remainder = CTX.remainder(numerator, divisor)
    if (2 * abs(remainder)).compare(abs(divisor)) >= 0:
        quotient += 1 if (numerator < 0) == (divisor < 0) else -1
    return quotient.scaleb(-places)


def fits(x):
    return INT64_MIN <= x <= INT64_MAX


def scaled_value(m, s):
    return Decimal(m).scaleb(-s)


def scale_up(m, k):
    """m x 10^k in the width, or None."""
    if m == 0:
        return 0
    if k >= 19:
        return None
    product = m * 10 ** k
    return product if fits(product) else None


def count(m):
    return len(str(abs(m)))


def division_places(m, s, n, t):
    dm, dn = count(m), count(n)
    extra = dn - dm + 1 if dn >= dm else 0
    carry = s - t if s > t else 0
    target = max(s, t, 6)
    return target - carry if extra + carry < target else extra


def random_mantissa(rng):
    roll = rng.random()
    if roll < 0.1:
        return rng.choice([0, 1, -1, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1,
                           10 ** 18, -(10 ** 18), 5 * 10 ** 18, 3037000499, -3037000500])
    if roll < 0.45:
        return rng.randint(-999, 999)
    if roll < 0.7:
        return rng.randint(-(10 ** 9), 10 ** 9)
    if roll < 0.85:
        return rng.randint(-(10 ** 15), 10 ** 15)
    return rng.randint(INT64_MIN, INT64_MAX)


def random_scale(rng):
    roll = rng.random()
    if roll < 0.35:
        return 0
    if roll < 0.9:
        return rng.randint(1, 8)
    return rng.randint(9, 25)


def scaled_cases(rng):
    lines = []

    def emit(op, operands, d, how):
        lines.append("%s %s = %s %s" % (op, " ".join(map(str, operands)), text_form(d), how))

    def outcome_kind(path_fits, d):
        if path_fits:
            return "scaled"
        return "exact" if not fits(stored_integer(d)) else "any"

    for _ in range(800):
        m, s = random_mantissa(rng), random_scale(rng)
        n, t = random_mantissa(rng), random_scale(rng)
        x, y = scaled_value(m, s), scaled_value(n, t)
        # add, subtract: aligned in the width
        if s == t:
            am, an, fit = m, n, True
        elif s < t:
            am, an = scale_up(m, t - s), n
            fit = am is not None
        else:
            am, an = m, scale_up(n, s - t)
            fit = an is not None
        emit("add", (m, s, n, t), x + y, outcome_kind(fit and fits(am + an), x + y))
        emit("sub", (m, s, n, t), x - y, outcome_kind(fit and fits(am - an), x - y))
        emit("mul", (m, s, n, t), x * y, outcome_kind(fits(m * n), x * y))
        if n != 0:
            k = division_places(m, s, n, t)
            j = t - s if s < t else 0
            dividend = scale_up(m, k + j)
            places = s + k - t if t < s else k
            q = half_away(x, y, places)
            fit = dividend is not None and not (dividend == INT64_MIN and n == -1)
            emit("div", (m, s, n, t), q, outcome_kind(fit, q))
            r = CTX.remainder(x, y)
            aligned = am is not None and an is not None
            emit("mod", (m, s, n, t), r, outcome_kind(aligned, r))
        # against an integer of the width
        a = random_mantissa(rng)
        xa = Decimal(a)
        scaled_a = scale_up(a, s)
        fit = scaled_a is not None
        emit("addi", (m, s, a), x + xa, outcome_kind(fit and fits(m + scaled_a), x + xa))
        emit("subi", (m, s, a), x - xa, outcome_kind(fit and fits(m - scaled_a), x - xa))
        emit("muli", (m, s, a), x * xa, outcome_kind(fits(m * a), x * xa))
        if a != 0:
            k = division_places(m, s, a, 0)
            dividend = scale_up(m, k)
            q = half_away(x, xa, s + k)
            fit = dividend is not None and not (dividend == INT64_MIN and a == -1)
            emit("divi", (m, s, a), q, outcome_kind(fit, q))
            r = CTX.remainder(x, xa)
            emit("modi", (m, s, a), r, outcome_kind(scaled_a is not None, r))

    # powers, replaying the square-and-multiply steps to know the path
    for _ in range(300):
        m, s = rng.choice([rng.randint(-20, 20), rng.randint(-3000, 3000), random_mantissa(rng)]), random_scale(rng)
        e = rng.choice([0, 1, 2, 3, 5, 7, 13, 31, 63, 64])
        b, c = m, s
        while c > 0 and b % 10 == 0:
            b //= 10
            c -= 1
        r, left, fit = 1, e, True
        while left and fit:
            if left & 1:
                if not fits(r * b):
                    fit = False
                    break
                r *= b
                left -= 1
            if fits(b * b):
                b *= b
                left //= 2
            elif left:
                fit = False
        exact = CTX.power(scaled_value(m, s), e)
        emit("pow", (m, s, e), exact, outcome_kind(fit, exact))

    # text: the 64-bit parser against the decimal module
    def parse_case(text):
        body = text.strip()
        try:
            d = Decimal(body.replace(" ", ""))
        except decimal.InvalidOperation:
            d = None
        return d

    texts = ["-12.50", "1.000", ".5", "5.", "1.5e3", "1.55e1", "15e-2", "10e-1",
             str(INT64_MIN), str(INT64_MAX), str(INT64_MAX + 1), str(INT64_MIN - 1),
             "0." + "0" * 25 + "1", "1." + "0" * 25 + "1", "12345678901234567890",
             "0000000000000000000000000042", "9.223372036854775807", "-9.223372036854775808",
             "922337203685477580.8", "1e18", "1e19", "9e18", "-9.3e18", "0.0000", "+7", "1e-30"]
    for _ in range(300):
        m, s = random_mantissa(rng), random_scale(rng)
        text = plain(m, s)
        style = rng.randrange(3)
        if style == 1:
            text += "0" * rng.randint(1, 5) if "." in text else ".000"
        elif style == 2:
            text = "%se%d" % (text, rng.randint(-12, 12))
        texts.append(text)
    for text in texts:
        d = Decimal(text)
        mantissa, scale, zeros = representation(text)
        if fits(mantissa):
            assert scaled_value(mantissa, scale) == d, text
            lines.append("sparse %s = %d %d %d" % (text, mantissa, scale, zeros))
        else:
            lines.append("sparse %s = MathException" % text)
    return lines


def representation(text):
    """The (mantissa, scale, trailing zeros) that the text form of a scaled
    number denotes: fraction zeros at the end dropped, then the exponent
    moves the scale, and a positive excess multiplies."""
    body = text.lower()
    exponent = 0
    if "e" in body:
        body, exp_text = body.split("e")
        exponent = int(exp_text)
    sign = -1 if body.startswith("-") else 1
    body = body.lstrip("+-")
    whole, _, fraction = body.partition(".")
    stripped = fraction.rstrip("0")
    zeros = len(fraction) - len(stripped)
    mantissa = sign * int((whole + stripped) or "0")
    scale = len(stripped)
    if exponent < 0:
        scale += -exponent
    elif exponent < scale:
        scale -= exponent
    else:
        mantissa *= 10 ** (exponent - scale)
        scale = 0
    return mantissa, scale, zeros


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20261214)
    for name, lines in (("decimal_cases.txt", decimal_cases(rng)),
                        ("scaled_cases.txt", scaled_cases(rng))):
        with open(os.path.join(out, name + ".tmp"), "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(os.path.join(out, name + ".tmp"), os.path.join(out, name))


if __name__ == "__main__":
    main()
