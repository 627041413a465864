// Local timestamps of log lines and the zone text they end with.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Foundation/Log.h"
#include "Foundation/Util.h"

static_assert(sizeof(time_t) == 8, "times past 2038 need a 64-bit time_t");

namespace {

// The zone text ("+0530", at most 7 characters), packed into one word so that
// a recomputation never races with a timestamp being written.
std::atomic<uint64_t> packedZone{0};

uint64_t pack(const char* text) {
    uint64_t word = 0;
    std::memcpy(&word, text, std::min<size_t>(std::strlen(text), sizeof word - 1));
    return word;
}

bool localTime(time_t seconds, struct tm& broken) {
    return ::localtime_r(&seconds, &broken) != nullptr;
}

}  // namespace

bool Log::initTimeZone() {
    ::tzset();
    struct tm broken {};
    char zone[8] = {};
    if (!localTime(static_cast<time_t>(Util::getMicroseconds() / 1000000), broken) ||
        std::strftime(zone, 6, "%z", &broken) == 0)
        zone[0] = '\0';
    packedZone.store(pack(zone), std::memory_order_relaxed);
    return true;
}

const char* Log::zoneText() {
    thread_local char zone[8];
    const uint64_t word = packedZone.load(std::memory_order_relaxed);
    std::memcpy(zone, &word, sizeof word);
    return zone;
}

void Log::timestamp(char* buffer) {
    const int64_t now = Util::getMicroseconds();
    const int64_t seconds = now / 1000000;
    const int64_t micros = now % 1000000;
    struct tm broken {};
    if (!localTime(static_cast<time_t>(seconds), broken)) {
        std::strcpy(buffer, "<unknown>");
        return;
    }
    const size_t length = std::strftime(buffer, 20, "%Y-%m-%dT%H:%M:%S", &broken);
    std::snprintf(buffer + length, TimestampSize - length, ".%03lu%s",
                  static_cast<unsigned long>(micros / 1000), zoneText());
}
