#pragma once
// Log: the one process-wide facility through which every part of the system
// reports. Each message carries a 64-bit mask (priority, categories,
// controls); listeners registered with a mask receive the messages that match.
// Error messages that no listener takes go to the standard error stream.

#include <cstdarg>
#include <cstdint>
#include <iterator>

#include "Foundation/Fmt.h"
#include "Foundation/LogCategories.h"
#include "Foundation/LogMessage.h"
#include "Foundation/StringClass.h"

class Exception;
class SyncObject;

class Log {
public:
    using Callback = void (*)(LogMessage* message, void* context);

    // Mask layout: priorities bits 0-4, categories 5-44, controls 45-46.
    static constexpr uint64_t PriorityMask = 0x1f;
    static constexpr uint64_t CategoryMask = 0x1fffffffffe0ULL;
    static constexpr uint64_t ControlMask = 0x600000000000ULL;
    static constexpr uint64_t DebugBit = 2;
    static constexpr uint64_t InfoBit = 4;
    static constexpr uint64_t WarnBit = 8;
    static constexpr uint64_t ErrorBit = 16;
    static constexpr uint64_t FlushBit = 1ULL << 45;
    static constexpr uint64_t FilterBit = 1ULL << 46;
    static constexpr int PriorityCount = 5;   // indexes 0-4; 5 names none
    static constexpr int CategoryCount = 41;  // indexes 0-40; 41 names none
    static constexpr int ControlCount = 3;    // indexes 0-2; 3 names none
    static constexpr int TimestampSize = 29;  // buffer bytes for timestamp

    static constexpr uint64_t priorityBit(int index) { return index == 0 ? 0 : 1ULL << index; }
    static constexpr uint64_t categoryBit(int index) {
        return index == 0 ? 0 : 1ULL << (index + 4);
    }
    static constexpr uint64_t controlBit(int index) {
        return index == 0 ? 0 : 1ULL << (index + 44);
    }

    // Registration.
    static void addListener(const uint64_t& mask, Callback callback, void* context);
    static void removeListener(Callback callback, void* context);
    static void widenLastListener(const uint64_t& mask);
    static void clearListeners();
    static bool hasListeners();
    // The OR of the listeners' masks (a superset until a removal recomputes it).
    static uint64_t aggregateMask();
    // Whether a listener mask takes a message mask.
    static bool delivers(uint64_t listenerMask, uint64_t messageMask);

    // Sending.
    static void send(const uint64_t& mask, const String& text);
    static void vlog(const uint64_t& mask, const char* format, va_list args);
    static void log(const uint64_t& mask, const char* format, ...);
    template <typename... Args>
    static void logFormatted(const uint64_t& mask, fmt::format_string<Args...> format,
                             Args&&... args) {
        String text;
        text.formatArgs(format, std::forward<Args>(args)...);
        send(mask, text);
    }
    static void logWithContext(const uint64_t& mask, bool withStack, Exception* exception,
                               String& text);
    static void logWithContext(const uint64_t& mask, bool withStack, Exception* exception,
                               const char* format, va_list args);
    static void logWithContext(const uint64_t& mask, bool withStack, Exception* exception,
                               const char* format, ...);
    static void logWithContext(const uint64_t& mask, bool withStack, const char* format, ...);
    template <typename... Args>
    static void logWithContextFormatted(const uint64_t& mask, bool withStack, Exception* exception,
                                        fmt::format_string<Args...> format, Args&&... args) {
        String text;
        text.formatArgs(format, std::forward<Args>(args)...);
        logWithContext(mask, withStack, exception, text);
    }

    // Front ends (category 0 sets no category bit).
    static void debug(int category, const char* format, ...);
    static void debugText(const char* format, ...);
    static void info(int category, const char* format, ...);
    static void warn(int category, const char* format, ...);
    static void error(int category, const char* format, ...);
    static void errorText(const char* format, ...);
    static void logChecked(const uint64_t& mask, const char* format, ...);

    // Names and option lists.
    static const char* priorityName(int index);
    static const char* categoryName(unsigned index);
    static const char* controlName(int index);
    static int parsePriority(const char* name);
    static int parseCategory(const char* name);
    static int parseControl(const char* name);
    static String optionNames();
    static String maskNames(const uint64_t& mask);
    static void parseOptions(uint64_t& mask, const String& options);

    // Time.
    static bool initTimeZone();
    static const char* zoneText();
    static void timestamp(char* buffer);

    // The Log lock (lock site 1030).
    static SyncObject& syncObject();

private:
    static void removeListenerLocked(Callback callback, void* context);
};
