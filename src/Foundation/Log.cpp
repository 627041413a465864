// Log: listener registration, delivery of messages by mask and the standard-error fallback.
#include "Foundation/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/LockFailure.h"
#include "Foundation/LogHook.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Thread.h"

namespace {

// One registered listener.
struct LogListener {
    // Always holds ErrorBit, which addListener adds, so a listener without FilterBit takes every
    // error message.
    uint64_t mask;           // registered mask plus the error bit
    Log::Callback callback;  // called for each matching message
    // Callback and context together name the listener: adding the same pair again replaces its
    // mask, and removal matches on both.
    void* context;           // passed back; with callback the listener's identity
    LogListener* next;       // older listener; the last one is the oldest
};

// OR of the listeners' masks; front ends read it without the lock.
std::atomic<uint64_t> aggregate{0};
// Newest listener; changed under the Log lock, read without it by hasListeners.
std::atomic<LogListener*> listeners{nullptr};

const LogMessage::LogMessageAllocator messageAllocator;

// Shared by send and removeListener: unlinks and frees the first match.
void unlinkListener(Log::Callback callback, void* context) {
    // The caller holds the Log lock exclusively. Only the first listener that matches is unlinked
    // and freed.
    LogListener* previous = nullptr;
    for (LogListener* l = listeners.load(); l != nullptr; previous = l, l = l->next) {
        if (l->callback == callback && l->context == context) {
            if (previous == nullptr)
                listeners.store(l->next);
            else
                previous->next = l->next;
            delete l;
            break;
        }
    }
    // The only place where the aggregate shrinks. addListener and widenLastListener only OR bits
    // in, so until a removal the aggregate may keep bits that no listener still holds.
    uint64_t mask = 0;
    for (LogListener* l = listeners.load(); l != nullptr; l = l->next)
        mask |= l->mask;
    aggregate.store(mask, std::memory_order_relaxed);
}

void trimTrailingSpace(String& text) {
    size_t length = text.length();
    const char* bytes = text.getString();
    // The unsigned char cast keeps bytes of 0x80 and up from reaching isspace as negative values.
    // Example: "disk full \n\t" becomes "disk full".
    while (length > 0 && std::isspace(static_cast<unsigned char>(bytes[length - 1])))
        --length;
    if (length != text.length())
        text.truncate(length);
}

void writeToStandardError(const char* text) {
    // The newline replaces the trailing white space that send trimmed, and flushing makes the line
    // appear even if the process ends right after.
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

LogMessage* LogMessage::LogMessageAllocator::allocate() const {
    return new LogMessage;
}

SyncObject& Log::syncObject() {
    // Never destroyed: threads that outlive static destruction may still log.
    static SyncObject* lock = new SyncObject(SyncTrace::PlatformTransactionGetChangedOps);
    return *lock;
}

uint64_t Log::aggregateMask() {
    return aggregate.load(std::memory_order_relaxed);
}

bool Log::hasListeners() {
    return listeners.load(std::memory_order_relaxed) != nullptr;
}

void Log::addListener(const uint64_t& mask, Callback callback, void* context) {
    Sync sync(&syncObject(), SyncTrace::LogAddListener);
    sync.lock(Exclusive);
    // Example: a mask of DebugBit (2) is stored as 0x12. The aggregate is raised before the
    // search, so after narrowing an existing listener it stays a superset.
    const uint64_t listenerMask = mask | ErrorBit;
    aggregate.store(aggregate.load(std::memory_order_relaxed) | listenerMask,
                    std::memory_order_relaxed);
    for (LogListener* l = listeners.load(); l != nullptr; l = l->next) {
        if (l->callback == callback && l->context == context) {
            l->mask = listenerMask;
            return;
        }
    }
    // New listeners go at the head, so send visits them newest first and the tail is the oldest.
    listeners.store(new LogListener{listenerMask, callback, context, listeners.load()});
}

void Log::removeListener(Callback callback, void* context) {
    Sync sync(&syncObject(), SyncTrace::LogDeleteListener);
    sync.lock(Exclusive);
    removeListenerLocked(callback, context);
}

void Log::removeListenerLocked(Callback callback, void* context) {
    // send upgrades its shared lock before it calls this; any other caller must already hold the
    // lock exclusively.
    if (!syncObject().ourExclusiveLock())
        lockAssertionFailed("Foundation/Log", __LINE__, "syncObject.ourExclusiveLock()");
    unlinkListener(callback, context);
}

void Log::widenLastListener(const uint64_t& mask) {
    Sync sync(&syncObject(), SyncTrace::LogAdjustOldestListener);
    sync.lock(Exclusive);
    // The bits reach the aggregate even when no listener exists to take them.
    aggregate.store(aggregate.load(std::memory_order_relaxed) | mask, std::memory_order_relaxed);
    LogListener* oldest = listeners.load();
    if (oldest == nullptr)
        return;
    while (oldest->next != nullptr)
        oldest = oldest->next;
    oldest->mask |= mask;
}

void Log::clearListeners() {
    // Takes no Log lock and leaves the aggregate mask as it was. The exchange detaches the whole
    // list in one step.
    LogListener* l = listeners.exchange(nullptr);
    while (l != nullptr) {
        LogListener* next = l->next;
        delete l;
        l = next;
    }
}

bool Log::delivers(uint64_t listenerMask, uint64_t messageMask) {
    // Without FilterBit any shared bit delivers: a listener of Info|Net takes a Debug|Net message
    // through Net alone.
    if ((listenerMask & FilterBit) == 0)
        return (listenerMask & messageMask) != 0;
    // With FilterBit, a listener that has category bits needs a shared category, and also a shared
    // priority unless the message has none. A listener without category bits filters by priority
    // only. Example: Info|Net|Filter drops a Debug|Net message but takes a Net message that has no
    // priority.
    const bool sharesPriority = (listenerMask & messageMask & PriorityMask) != 0;
    const bool sharesCategory = (listenerMask & messageMask & CategoryMask) != 0;
    if ((listenerMask & CategoryMask) == 0)
        return sharesPriority;
    if ((messageMask & PriorityMask) == 0)
        return sharesCategory;
    return sharesPriority && sharesCategory;
}

void Log::send(const uint64_t& mask, const String& text) {
    LogMessage* message = messageAllocator.allocate();
    message->mask = mask;
    message->thread = Thread::findThread();
    message->text = text;
    trimTrailingSpace(message->text);
    // Only an error message can fall back to standard error. A listener that returns normally
    // consumes it; one that throws does not.
    bool unconsumed = (mask & ErrorBit) != 0;

    Sync sync(&syncObject(), SyncTrace::LogLog);
    sync.lock(Shared);
    // Listeners that throw are collected and removed after the walk, because removal needs the
    // exclusive lock and would free nodes the loop still walks.
    std::vector<std::pair<Callback, void*>> failed;
    for (LogListener* l = listeners.load(); l != nullptr; l = l->next) {
        if (!delivers(l->mask, mask))
            continue;
        try {
            l->callback(message, l->context);
            unconsumed = false;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Log::send failed: %s\n", e.what());
            failed.emplace_back(l->callback, l->context);
        } catch (...) {
            std::fputs("Log::send failed for unknown reason\n", stderr);
            failed.emplace_back(l->callback, l->context);
        }
    }
    if (!failed.empty()) {
        // removeListenerLocked asserts exclusive ownership, hence the upgrade. Each failed pair
        // removes its first match.
        sync.setLockType(Exclusive);
        for (const auto& [callback, context] : failed)
            removeListenerLocked(callback, context);
    }
    if (unconsumed)
        writeToStandardError(message->text.getString());
    message->release();
}

void Log::vlog(const uint64_t& mask, const char* format, va_list args) {
    send(mask, String::fromVFormat(format, args));
}

void Log::log(const uint64_t& mask, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(mask, format, args);
    va_end(args);
}

void Log::logWithContext(const uint64_t& mask, bool withStack, Exception* exception, String& text) {
    // Only newlines are stripped here; send trims the remaining trailing white space.
    while (text.length() > 0 && text.getString()[text.length() - 1] == '\n')
        text.truncate(text.length() - 1);
    if (exception == nullptr)
        exception = Thread::currentException();
    if (exception == nullptr) {
        send(mask, text);
        return;
    }
    // The header is 17 characters without its terminator. 17 + 2030 = 2047, so the last byte of
    // the zeroed buffer stays a terminator. Without a backtrace the buffer stays empty, and only
    // ": message" is appended.
    constexpr size_t bufferSize = 2048;
    constexpr char header[] = "\n*** Stacktrace:\n";
    char stack[bufferSize] = {};
    const Backtrace* backtrace = withStack ? exception->getBacktrace() : nullptr;
    if (backtrace != nullptr) {
        std::memcpy(stack, header, sizeof header - 1);
        backtrace->print(stack + sizeof header - 1, 2030);
    }
    text.appendFormatArgs(": {}{}", exception->getMessage(), static_cast<const char*>(stack));
    send(mask, text);
}

void Log::logWithContext(const uint64_t& mask, bool withStack, Exception* exception,
                         const char* format, va_list args) {
    String text = String::fromVFormat(format, args);
    logWithContext(mask, withStack, exception, text);
}

void Log::logWithContext(const uint64_t& mask, bool withStack, Exception* exception,
                         const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithContext(mask, withStack, exception, format, args);
    va_end(args);
}

void Log::logWithContext(const uint64_t& mask, bool withStack, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithContext(mask, withStack, static_cast<Exception*>(nullptr), format, args);
    va_end(args);
}

// The mask is built before the check, and a failing check returns before va_start, so skipped
// messages are never formatted. Example: debug(LogCategory::Net, ...) builds 2 | 1 << 8 = 0x102
// and sends only if the aggregate has the debug bit or the net bit.
#define KELVO_LOG_FRONT_END(maskExpression, condition) \
    const uint64_t mask = (maskExpression); \
    if (!(condition)) \
        return; \
    va_list args; \
    va_start(args, format); \
    vlog(mask, format, args); \
    va_end(args)

void Log::debug(int category, const char* format, ...) {
    KELVO_LOG_FRONT_END(DebugBit | categoryBit(category), (mask & aggregateMask()) != 0);
}

void Log::debugText(const char* format, ...) {
    KELVO_LOG_FRONT_END(DebugBit, (aggregateMask() & DebugBit) != 0);
}

void Log::info(int category, const char* format, ...) {
    KELVO_LOG_FRONT_END(InfoBit | categoryBit(category), (mask & aggregateMask()) != 0);
}

void Log::warn(int category, const char* format, ...) {
    KELVO_LOG_FRONT_END(WarnBit | categoryBit(category), (mask & aggregateMask()) != 0);
}

void Log::error(int category, const char* format, ...) {
    KELVO_LOG_FRONT_END(ErrorBit | categoryBit(category), true);
}

void Log::errorText(const char* format, ...) {
    KELVO_LOG_FRONT_END(ErrorBit, true);
}

void Log::logChecked(const uint64_t& given, const char* format, ...) {
    KELVO_LOG_FRONT_END(given, (mask & aggregateMask()) != 0);
}

#undef KELVO_LOG_FRONT_END

// The core reaches the log through these hooks.
namespace {

bool hookHasListeners() {
    return Log::hasListeners();
}

void hookWrite(uint64_t mask, const char* text) {
    // Same filter as the front ends: errors always pass, and other texts pass only when a listener
    // bit overlaps.
    if ((mask & Log::ErrorBit) == 0 && (mask & Log::aggregateMask()) == 0)
        return;
    Log::send(mask, String(text));
}

const LogHook::Hooks logHooks{hookHasListeners, hookWrite};

// Runs during static initialisation. The lock is created before the hooks are installed, so the
// first hooked write finds it; until install runs, LogHook keeps its own fallback.
const bool logReady = [] {
    Log::syncObject();
    Log::initTimeZone();
    LogHook::install(&logHooks);
    return true;
}();

}  // namespace
