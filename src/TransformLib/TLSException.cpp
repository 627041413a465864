// TLSException: an OpenSSL failure with the error queue's text.
#include "TransformLib/TLSException.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The formatted text plus ": " and OpenSSL's error queue, when not empty, as
// ERR_print_errors writes it (a line feed after each entry), at most 1023 bytes.
std::string composeMessage(const char* format, va_list args) {
    char buffer[1024];
    // The first attempt consumes the copy, so args stays usable for a second, longer one.
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    // When the text needs 1500 bytes, the string is sized 1501 for the terminator vsnprintf
    // writes, then cut back to 1500; a negative result leaves the text empty.
    if (needed >= static_cast<int>(sizeof buffer)) {
        text.resize(static_cast<size_t>(needed) + 1);
        vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
    } else if (needed > 0)
        text.assign(buffer, static_cast<size_t>(needed));

    if (ERR_peek_error() != 0) {
        // A memory BIO collects what ERR_print_errors writes; its data is appended before the BIO
        // is freed, since data points into it.
        BIO* bio = BIO_new(BIO_s_mem());
        if (bio) {
            ERR_print_errors(bio);
            char* data = nullptr;
            long length = BIO_get_mem_data(bio, &data);
            if (length > 1023)
                length = 1023;
            text += ": ";
            text.append(data, static_cast<size_t>(length > 0 ? length : 0));
            BIO_free(bio);
        }
        // Clearing runs even when the BIO could not be made, so the queue does not carry into a
        // later exception.
        ERR_clear_error();
    }
    return text;
}

}  // namespace

void TLSException::setText(const char* format, va_list args) {
    const std::string text = composeMessage(format, args);
    // The message is set before the hook and the log see the exception.
    setMessage(String(text.size(), text.data()));
    exceptionHook(this, "TLSException");
    logMessage(*this, getMessage());
}

TLSException::TLSException(const char* format, ...)
    : PlatformException(Unformatted(), PlatformKind::Text) {
    va_list args;
    va_start(args, format);
    setText(format, args);
    va_end(args);
}

TLSException::TLSException(int, const char* format, ...)
    : PlatformException(Unformatted(), PlatformKind::Text) {
    va_list args;
    va_start(args, format);
    setText(format, args);
    va_end(args);
}

TLSException::~TLSException() = default;
