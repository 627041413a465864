#pragma once

#include <cstdarg>

#include "Foundation/Exception.h"

// An OpenSSL failure: PlatformKind::Text, the formatted text followed, when OpenSSL's
// error queue holds anything, by ": " and the queue's text as OpenSSL prints it,
// each entry ending in a line feed, to its first 1023 bytes (which empties it).
class TLSException : public PlatformException {
public:
    TLSException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The leading code (0 or an OpenSSL result) does not enter the exception.
    TLSException(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    TLSException(const TLSException& other) = default;
    ~TLSException() override;

private:
    void setText(const char* format, va_list args);
};
