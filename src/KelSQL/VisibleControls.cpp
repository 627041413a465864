// The control-showing terminal stream.
#include "KelSQL/VisibleControls.h"

#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "Foundation/LocalCodeset.h"

namespace {

struct Filter {
    Filter(FILE* terminal, const std::string& codeset) : terminal(terminal), characters(codeset) {}
    FILE* terminal;
    LocalCharacters characters;
    std::string held;  // the start of a character the next write completes
};

void appendCode(std::string& out, int32_t codePoint) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(codePoint >> 4) & 0xF];
    out += digits[codePoint & 0xF];
}

// The text as shown, each control as its code. With `more`, a character the
// end of the text cuts off is held for the next write; without, its bytes
// are read one by one.
std::string shownText(Filter& filter, const std::string& text, bool more) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        const LocalCharacters::Character c =
            filter.characters.next(text.data() + i, text.size() - i, more);
        if (c.length == 0) {
            filter.held.assign(text, i, std::string::npos);
            break;
        }
        if (isShownControl(c.codePoint))
            appendCode(out, c.codePoint);
        else
            out.append(text, i, c.length);
        i += c.length;
    }
    return out;
}

ssize_t writeFiltered(void* cookie, const char* bytes, size_t size) {
    auto* filter = static_cast<Filter*>(cookie);
    std::string text = std::exchange(filter->held, std::string());
    text.append(bytes, size);
    const std::string out = shownText(*filter, text, true);
    if (std::fwrite(out.data(), 1, out.size(), filter->terminal) != out.size() ||
        std::fflush(filter->terminal) != 0)
        return -1;
    return static_cast<ssize_t>(size);
}

int closeFiltered(void* cookie) {
    std::unique_ptr<Filter> filter(static_cast<Filter*>(cookie));
    const std::string out = shownText(*filter, std::exchange(filter->held, std::string()), false);
    std::fwrite(out.data(), 1, out.size(), filter->terminal);
    return std::fflush(filter->terminal);
}

}  // namespace

bool isShownControl(int32_t codePoint) {
    return (codePoint >= 0 && codePoint < 0x20 && codePoint != '\t' && codePoint != '\n') ||
           (codePoint >= 0x7F && codePoint <= 0x9F);
}

FILE* openVisibleControls(FILE* terminal, const std::string& codeset) {
    auto filter = std::make_unique<Filter>(terminal, codeset);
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
    const std::string codeset = localCodeset();
    // Buffered as the standard streams are at a terminal: output by line,
    // errors not at all.
    if (isatty(fileno(stdout)) == 1)
        if (FILE* shown = openVisibleControls(stdout, codeset)) {
            setvbuf(shown, nullptr, _IOLBF, BUFSIZ);
            out = shown;
        }
    if (isatty(fileno(stderr)) == 1)
        if (FILE* shown = openVisibleControls(stderr, codeset)) {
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
