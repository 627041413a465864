// The printed fraction of a time or timestamp.
#include "Types/FractionText.h"

void formatFractionText(int64_t fraction, int32_t scale, char* buffer) {
    buffer[0] = 0;
    if (scale < 1 || fraction < 1 || scale > 18)
        return;
    buffer[0] = '.';
    for (int32_t i = scale; i >= 1; --i) {
        buffer[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    int32_t end = scale;
    while (end > 1 && buffer[end] == '0')
        --end;
    buffer[end + 1] = 0;
}
