// Scale arithmetic, exact comparison and the breakdown of temporal values.

#include "Types/DateTimeBase.h"

#include "Foundation/Error.h"
#include "Foundation/Util.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"

namespace {

// Three-way order of two integers: 1, -1 or 0; every result of compare comes from here.
int32_t sign(int64_t a, int64_t b) {
    return a > b ? 1 : a < b ? -1 : 0;
}

// The C remainder of v by 10^scale; 0 for scales below 1.
int64_t remainder(int64_t v, int32_t scale) {
    // The remainder keeps the sign of v: -1500 at scale 3 gives -500.
    return scale < 1 ? 0 : v % DateTimeBase::powerOfTen(scale);
}

}  // namespace

int64_t DateTimeBase::powerOfTen(int32_t n) noexcept {
    // A negative n gives 1 and any n above 18 is clamped to 10^18, so PowersOfTen is never read
    // past index 18.
    return n <= 0 ? 1 : n >= 18 ? Util::PowersOfTen[18] : Util::PowersOfTen[n];
}

int64_t DateTimeBase::rescale(int64_t v, int32_t fromScale, int32_t toScale) noexcept {
    if (v == 0)
        return 0;
    // Scale gaps wider than 9 are walked in steps of 10^9 until the last index lies within -9..9;
    // for example, scale 0 to 12 multiplies by 10^9 and then by 10^3. Division truncates toward
    // zero, so rescale(-1500, 3, 0) is -1.
    int32_t d = toScale - fromScale;
    // Unsigned products wrap where the caller let them overflow.
    auto multiply = [](int64_t a, int64_t b) {
        return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    };
    while (d > 9 || d < -9) {
        if (d > 0) {
            v = multiply(v, Util::PowersOfTen[9]);
            d -= 9;
        } else {
            v /= Util::PowersOfTen[9];
            d += 9;
        }
    }
    return d > 0 ? multiply(v, Util::PowersOfTen[d]) : d < 0 ? v / Util::PowersOfTen[-d] : v;
}

int32_t DateTimeBase::compare(const TimeValue& a, const TimeValue& b) noexcept {
    if (a.scale == b.scale)
        return sign(a.value, b.value);
    // Scales differ, so whole seconds (truncated toward zero) decide first. For a = {15, 1} (1.5
    // s) and b = {1499, 3} (1.499 s), both wholes are 1 and the fractions decide.
    int64_t wholeA = rescale(a.value, a.scale, 0);
    int64_t wholeB = rescale(b.value, b.scale, 0);
    if (wholeA != wholeB)
        return sign(wholeA, wholeB);
    int64_t fractionA = remainder(a.value, a.scale);
    int64_t fractionB = remainder(b.value, b.scale);
    // The coarser fraction is multiplied up to the finer scale, which is exact: 5 becomes 500
    // against 499, so the result is 1. For negatives, -500 against -499 gives -1.
    if (a.scale < b.scale)
        fractionA = rescale(fractionA, a.scale, b.scale);
    else
        fractionB = rescale(fractionB, b.scale, a.scale);
    return sign(fractionA, fractionB);
}

void DateTimeBase::setNow() {
    time.value = DateUtils::currentTime();
    // Scale 0 holds whole seconds, so the value has no fraction.
    time.scale = 0;
}

uint32_t DateTimeBase::getFraction() const noexcept {
    int64_t r = remainder(time.value, time.scale);
    // -1500 at scale 3 has remainder -500, reported as 500.
    return static_cast<uint32_t>(r < 0 ? -r : r);
}

int64_t DateTimeBase::floorFraction() const noexcept {
    int64_t r = remainder(time.value, time.scale);
    // -1500 at scale 3 gives -500 + 1000 = 500: -1.5 s is -2 s plus 0.5 s.
    return r < 0 ? r + powerOfTen(time.scale) : r;
}

int64_t DateTimeBase::floorSeconds() const noexcept {
    int64_t v = time.value;
    // Truncation alone would turn -1500 at scale 3 into -1. Stepping back one second first (-2500)
    // makes it -2. Exact values such as -2000 are left alone.
    if (v < 0 && remainder(v, time.scale) != 0)
        v -= powerOfTen(time.scale);
    return rescale(v, time.scale, 0);
}

double DateTimeBase::toSeconds() const noexcept {
    double v = static_cast<double>(time.value);
    int32_t n = time.scale;
    // The value is divided by 10^scale in chunks of 10^8 and then single tens: scale 9 divides
    // once by 1e8 and once by 10. A scale of zero or below returns the value unchanged.
    for (; n >= 8; n -= 8)
        v /= 1e8;
    for (; n > 0; --n)
        v /= 10;
    return v;
}

void DateTimeBase::toTm(SQLContext* context, tm& out) const {
    context = requireContext(context);
    // Using floored seconds puts a pre-1970 value with a fraction into the earlier second.
    SQLContext::Use(context).getClock()->toTm(floorSeconds(), out);
}

SQLContext* DateTimeBase::requireContext(SQLContext* context) {
    if (!context)
        context = SQLContext::requireOnServer();
    // The context from requireOnServer must also be non-null.
    PRECONDITION(context);
    return context;
}
