// Spin points: a process waits at a named point while a marker file for it exists.
#include "Foundation/SpinFile.h"

#include <atomic>

#include "Foundation/Error.h"
#include "Foundation/File.h"
#include "Foundation/IoSeams.h"
#include "Foundation/ProcessEnvironment.h"
#include "Foundation/StringClass.h"

namespace {

// The flag is atomic so any thread can test it without a lock; enable writes directory before its
// release store of enabled, so a thread that sees enabled true through the acquire load also sees
// the directory.
struct SpinState {
    std::atomic<bool> enabled{false};  // spin points are active
    String directory;                  // where the markers are; set before enabling
};

SpinState& state() {
    static SpinState* spinState = new SpinState();  // never destroyed: exit code may spin
    return *spinState;
}

// Handed to Error::setSpinWait as a plain function pointer, and it tests the flag again on every
// call before spinning.
void spinIfEnabled(const char* name) {
    if (SpinFile::isEnabled())
        SpinFile::spin(name);
}

}  // namespace

bool SpinFile::isEnabled() noexcept {
    return state().enabled.load(std::memory_order_acquire);
}

const char* SpinFile::getDirectory() noexcept {
    return state().directory.getString();
}

// A repeat call with the same directory returns with no change, and a different one reports an
// assertion failure; for example, enable("") with configuration directory "/cfg" resolves to
// "/cfg/spin".
void SpinFile::enable(const char* directory) {
    SpinState& spin = state();
    const String newDirectory =
        directory && *directory
            ? String(directory)
            : String::fromFormat("%s/spin",
                                 ProcessEnvironment::get()->configurationDirectory.getString());
    if (spin.enabled.load(std::memory_order_acquire)) {
        if (!(spin.directory == newDirectory))
            Error::assertionFailed("! enabled || directory == newDirectory", __FILE__, __LINE__);
        return;
    }
    // The directory is stored even when it does not exist; enabled then stays false, so a later
    // call is not held to it and may try again.
    spin.directory = newDirectory;
    if (File::isDirectory(newDirectory.getString(), nullptr, File::DefaultCode)) {
        spin.enabled.store(true, std::memory_order_release);
        Error::setSpinWait(spinIfEnabled);
        IoSeams::log(IoSeams::Error, "SPIN: Spin enabled with directory %s\n",
                     newDirectory.getString());
    }
}

void SpinFile::spin(const char* name) {
    String marker = String::fromFormat("%s/%s", getDirectory(), name);
    // A spin point's name stays inside the spin directory.
    char* text = marker.getBuffer(marker.length());
    // Starts past the directory and its "/" so that only the name's slashes change: directory "/s"
    // and name "a/b" give "/s/a_b".
    for (char* p = text + state().directory.length() + 1; *p; ++p)
        if (*p == '/')
            *p = '_';
    if (!File::exists(marker.getString(), nullptr, File::DefaultCode))
        return;
    IoSeams::log(IoSeams::Error, "SPIN: Spinning on file %s\n", marker.getString());
    // Polls with IoSeams::wait(100) between checks and has no limit: it returns only once the
    // marker is removed.
    while (File::exists(marker.getString(), nullptr, File::DefaultCode))
        IoSeams::wait(100);
    IoSeams::log(IoSeams::Error, "SPIN: Spin released for file %s\n", marker.getString());
}
