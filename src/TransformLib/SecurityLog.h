#pragma once

// Log lines of the "security" category (cipher and digest set-up), behind a
// thin seam so that the transforms need nothing of the log facility's setup.
namespace SecurityLog {

bool debugEnabled();
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace SecurityLog
