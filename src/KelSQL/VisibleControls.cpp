// The control-showing terminal stream.
#include "KelSQL/VisibleControls.h"

#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "Foundation/LocalCodeset.h"

namespace {

constexpr unsigned char Utf8C1Lead = 0xC2;

struct Filter {
    FILE* terminal;
    bool utf8;
    bool leadHeld = false;  // a C2 byte waits for the byte after it
};

bool isShownControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F;
}

void appendCode(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

ssize_t writeFiltered(void* cookie, const char* bytes, size_t size) {
    auto* filter = static_cast<Filter*>(cookie);
    std::string out;
    out.reserve(size + 16);
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (filter->leadHeld) {
            filter->leadHeld = false;
            if (byte >= 0x80 && byte <= 0x9F) {
                appendCode(out, byte);
                continue;
            }
            out += static_cast<char>(Utf8C1Lead);
        }
        if (filter->utf8 && byte == Utf8C1Lead)
            filter->leadHeld = true;
        else if (isShownControl(byte) || (!filter->utf8 && byte >= 0x80 && byte <= 0x9F))
            appendCode(out, byte);
        else
            out += static_cast<char>(byte);
    }
    if (std::fwrite(out.data(), 1, out.size(), filter->terminal) != out.size() ||
        std::fflush(filter->terminal) != 0)
        return -1;
    return static_cast<ssize_t>(size);
}

int closeFiltered(void* cookie) {
    std::unique_ptr<Filter> filter(static_cast<Filter*>(cookie));
    if (filter->leadHeld)
        std::fputc(Utf8C1Lead, filter->terminal);
    return std::fflush(filter->terminal);
}

}  // namespace

FILE* openVisibleControls(FILE* terminal, bool utf8) {
    auto filter = std::make_unique<Filter>(Filter{terminal, utf8});
    cookie_io_functions_t functions{};
    functions.write = writeFiltered;
    functions.close = closeFiltered;
    FILE* stream = fopencookie(filter.get(), "w", functions);
    // The stream owns the filter from here; closing it deletes it.
    if (stream)
        filter.release();
    return stream;
}

ShownOutput::ShownOutput() {
    const bool utf8 = localCodesetIsUtf8();
    // Buffered as the standard streams are at a terminal: output by line,
    // errors not at all.
    if (isatty(fileno(stdout)) == 1)
        if (FILE* shown = openVisibleControls(stdout, utf8)) {
            setvbuf(shown, nullptr, _IOLBF, BUFSIZ);
            out = shown;
        }
    if (isatty(fileno(stderr)) == 1)
        if (FILE* shown = openVisibleControls(stderr, utf8)) {
            setvbuf(shown, nullptr, _IONBF, 0);
            err = shown;
            // The C library lets a program replace its standard streams.
            originalErr = std::exchange(stderr, shown);
        }
}

ShownOutput::~ShownOutput() {
    if (out != stdout)
        std::fclose(out);
    if (originalErr)
        std::fclose(std::exchange(stderr, originalErr));
}
