// System queries: error texts, the user name, file readability, time texts
// and the TZ setting.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Util.h"

namespace {

// Longest system error text kept.
constexpr size_t MaxErrorText = 100;
// Longest user name kept.
constexpr size_t MaxUserName = 256;

}  // namespace

String Util::getSystemErrorText(uint32_t code) {
    char buffer[256];
    errno = 0;
    // The returned pointer is used rather than buffer, because this form of strerror_r may return
    // text held outside the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (!text || !*text)
        return String::fromFormat("Failed to lookup system error message for %ld: %ld",
                                  static_cast<long>(code), static_cast<long>(errno));
    // At most 100 characters are kept, and any trailing line breaks are removed.
    size_t length = strnlen(text, MaxErrorText);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    return String(length, text);
}

uint32_t Util::getLastError() noexcept {
    return static_cast<uint32_t>(errno);
}

String Util::getUserName(int64_t userId) {
    // Only -1, meaning the current process, is accepted; the lookup uses the effective user id.
    if (!(userId == -1))
        FATAL("userId == -1");
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, and 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return String("UNKNOWN");
    return String(strnlen(found->pw_name, MaxUserName), found->pw_name);
}

bool Util::isReadable(const char* path) noexcept {
    struct stat info {};
    // Requires both that the path exists and that access grants read permission; a null path gives
    // false.
    return path && stat(path, &info) == 0 && access(path, R_OK) == 0;
}

void Util::trimTrailingSeparators(String& path) {
    const char* text = path.getString();
    size_t length = path.length();
    // A drive root such as "C:\" stays as it is.
    if (length == 3 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
        text[1] == ':')
        return;
    // At least one character is kept, so "/" stays "/" and "a/b//" becomes "a/b"; both slash kinds
    // count.
    while (length > 1 && (text[length - 1] == '/' || text[length - 1] == '\\'))
        --length;
    if (length != path.length())
        path = String(length, text);
}

bool Util::parseIsoTime(const char* text, int64_t* seconds) noexcept {
    struct tm broken {};
    if (!text || !strptime(text, "%Y-%m-%dT%H:%M:%S", &broken))
        return false;
    broken.tm_isdst = 0;
    errno = 0;
    // timegm reads the fields as UTC. -1 is also a real time, one second before 1970, so only -1
    // together with a set errno counts as failure; on failure *seconds is left untouched.
    const time_t value = timegm(&broken);
    if (value == static_cast<time_t>(-1) && errno != 0)
        return false;
    *seconds = static_cast<int64_t>(value);
    return true;
}

String Util::setTimeZone(const char* zone) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    const char* previous = getenv("TZ");
    String old = previous ? String(previous) : String();
    setenv("TZ", zone ? zone : "", 1);
    // tzset makes later local-time conversions, such as getLocalTime, use the new zone.
    tzset();
    return old;
}
