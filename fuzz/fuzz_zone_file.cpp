// Random bytes as a zone file, and the bytes after the first as a TZ rule:
// each is read or refused without a read past its bytes, and what is read
// builds a zone (or none) whose offsets stay inside a day and whose previous
// and next transitions are found (ICU once looped there on some rules).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "Types/HostZones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostZones::ZoneData zone;
    if (HostZones::readZoneFile(data, size, zone)) {
        std::unique_ptr<icu::BasicTimeZone> built(HostZones::buildZone(zone, "Fuzz"));
        if (built) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t raw = 0, dst = 0;
            for (double at : {-1e13, 0.0, 1.7e12, 4.1e12}) {
                built->getOffset(at, false, raw, dst, status);
                if (U_SUCCESS(status) && (raw + dst <= -172800000 || raw + dst >= 172800000))
                    std::abort();
            }
        }
    }
    if (size > 1) {
        std::string rule(reinterpret_cast<const char*>(data) + 1, size - 1);
        if (rule.find('\0') == std::string::npos) {
            std::string problem;
            std::unique_ptr<icu::BasicTimeZone> ruled(HostZones::parseRule(rule.c_str(), problem));
            if (!ruled && problem.empty())
                std::abort();
            icu::TimeZoneTransition transition;
            for (double at : {-1e13, 0.0, 1.7e12, 4.1e12, 7.3e12}) {
                if (ruled && ruled->getPreviousTransition(at, true, transition) &&
                    transition.getTime() > at)
                    std::abort();
                if (ruled && ruled->getNextTransition(at, false, transition) &&
                    transition.getTime() <= at)
                    std::abort();
            }
        }
    }
    return 0;
}
