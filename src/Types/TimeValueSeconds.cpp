// TimeValue::addSeconds: moving an instant by seconds, refusing overflow.
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/TimeValue.h"

void TimeValue::addSeconds(int64_t n) {
    if (n == 0)
        return;
    // A shift the count cannot hold fails instead of wrapping the instant.
    int64_t shift = 0;
    bool overflow =
        scale < 0 || scale > 18 || __builtin_mul_overflow(n, Util::PowersOfTen[scale], &shift);
    int64_t moved = 0;
    if (!overflow)
        overflow = __builtin_add_overflow(value, shift, &moved);
    if (overflow)
        throw SQLEngine::SQLError(SqlCode::ConversionError, "timestamp operation exceeds limits");
    value = moved;
}
