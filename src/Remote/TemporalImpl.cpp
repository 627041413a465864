// The dates, times and timestamps a result set hands out.
#include "Remote/TemporalImpl.h"

namespace {

// Returns 10^n. Any n of 0 or less gives 1, and n above 18 overflows int64_t.
int64_t powerOfTen(int32_t n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

// Going to a smaller scale divides, and going to a larger one multiplies. For example, 1234 at
// scale 3 gives 1 at scale 0 and 1234000 at scale 6, while -1500 at scale 3 gives -1 at scale 0.
template <typename Interface>
int64_t TemporalImpl<Interface>::rescale(int32_t scale) const {
    if (value.scale == scale)
        return value.value;
    if (value.scale > scale)
        return value.value / powerOfTen(value.scale - scale);
    return value.value * powerOfTen(scale - value.scale);
}

// rescale is defined in this file and not in the header, so these three instantiations are the
// only ones that link.
template class TemporalImpl<Kelvo::Date>;
template class TemporalImpl<Kelvo::Time>;
template class TemporalImpl<Kelvo::Timestamp>;

int32_t TimestampImpl::getNanos() {
    if (value.scale <= 0)
        return 0;
    // For negative values the remainder is negative, so its sign is dropped. For example, -1500 at
    // scale 3 gives -500, then 500, then 500 × 10^6 = 500000000 ns.
    int64_t fraction = value.value % powerOfTen(value.scale);
    if (fraction < 0)
        fraction = -fraction;
    return static_cast<int32_t>(fraction * powerOfTen(9 - value.scale));
}

void TimestampImpl::setNanos(int32_t nanoseconds) {
    // Any fraction already held is cut to whole seconds before the new nanoseconds are added at
    // scale 9.
    value = TimeValue{rescale(0) * 1000000000 + nanoseconds, 9};
}
