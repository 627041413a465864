// Random text through the free-form date, time and timestamp parsers: each
// ends in a value or an SQL error. A value accepted as a timestamp, written
// out and read again, is the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/SQLError.h"
#include "Types/MathException.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

SQLContext& context() {
    static SQLContext* made = [] {
        auto* c = new SQLContext();
        if (!c->setTimeZone("America/New_York"))
            std::abort();
        return c;
    }();
    return *made;
}

template <typename Parse>
void tryParse(Parse parse) {
    try {
        parse();
    } catch (const SQLEngine::SQLError&) {
    } catch (const MathException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SQLContext* c = &context();
    tryParse([&] { ScaledDate::parse(c, text.data(), text.size()); });
    tryParse([&] { ScaledTime::parse(c, text.data(), text.size()); });
    tryParse([&] {
        ScaledTimeStamp first = ScaledTimeStamp::parse(c, text.data(), text.size());
        String written = first.toString(c);
        ScaledTimeStamp second = ScaledTimeStamp::parse(c, written.getString());
        if (second.toString(c) != written)
            std::abort();
    });
    return 0;
}
