#pragma once

// Log lines of the "net" category (transports and TLS), behind a thin seam.
namespace NetLog {

bool infoEnabled();
bool debugEnabled();
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace NetLog
