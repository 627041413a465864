// The values both sides of the login agree on.
#include "Remote/LoginSettings.h"

#include <cstring>
#include <mutex>
#include <string>

#include "Foundation/SQLError.h"

namespace LoginSettings {

namespace {

// Function-local statics are built on first call, so the lock and the text exist even when reached
// from another static initializer.
std::mutex& settingLock() {
    static std::mutex lock;
    return lock;
}

std::string& setting() {
    static std::string text = defaultProofText;
    return text;
}

}  // namespace

String proofText() {
    std::lock_guard<std::mutex> guard(settingLock());
    // The copy is made under the lock, so a concurrent setProofText cannot replace the text while
    // it is read.
    return String(setting().c_str());
}

void setProofText(const char* text) {
    // strlen counts bytes, so the text must be exactly 8 bytes long; this is checked before the
    // lock is taken.
    if (!text || std::strlen(text) != 8)
        throw SQLEngine::SQLError(SqlCode::InvalidValue,
                                  "The login proof text must be 8 characters");
    std::lock_guard<std::mutex> guard(settingLock());
    setting() = text;
}

}  // namespace LoginSettings
