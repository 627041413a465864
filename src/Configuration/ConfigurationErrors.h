#pragma once
// The texts the option-table parser reports, as the user sees them. Some end
// with a line feed and some do not; reportError receives them unchanged.
// What a text quotes of the user's input is cut (Configuration::excerpt).

#include "Foundation/ErrorCodes.h"

// X(identifier, format)
#define KELVO_CONFIGURATION_MESSAGES(X) \
    X(UnknownSwitch, "don't recognize switch \"%s\"\n") \
    X(MissingValue, "missing value for switch \"%s\"\n") \
    X(UnknownArgument, "unknown argument \"%s\"\n") \
    X(CannotOpenFile, "can't open configuration file \"%s\"") \
    X(FileTooLarge, "Failed to read config file %s: file too large") \
    X(ReadFailed, "Read from %s failed: %s") \
    X(UndefinedFileOption, "Undefined option \"%s\" in configuration file \"%s\"") \
    X(SwitchWithValue, "value given for switch \"%s\" in configuration file \"%s\"") \
    X(NoValueForSwitch, "no value given for switch \"%s\" in configuration file \"%s\"") \
    X(TypeNotInFile, "Internal Configuration error: type %d is not supported in file") \
    X(UnknownValueName, "Unknown option \"%s\" for \"%s\"\n") \
    X(MissingValueList, "internal error: missing option table\n") \
    X(NestedTooDeep, "configuration file \"%s\" is nested more than %d files deep\n") \
    X(AlreadyBeingRead, "configuration file \"%s\" names \"%s\", which is already being read\n") \
    X(TooManyFiles, "configuration file \"%s\" not read: more than %d configuration files read\n") \
    X(InvalidSize, "invalid size \"%s\" for %s: %s")

namespace ConfigurationMessage {
#define KELVO_CONFIGURATION_MESSAGE_CONSTANT(name, text) inline constexpr const char* name = text;
KELVO_CONFIGURATION_MESSAGES(KELVO_CONFIGURATION_MESSAGE_CONSTANT)
#undef KELVO_CONFIGURATION_MESSAGE_CONSTANT
}  // namespace ConfigurationMessage

// PlatformException kind of a bad size text.
inline constexpr int ConfigurationErrorKind = PlatformKind::Configuration;
// Texts thrown by Configuration::parseSize.
inline constexpr const char* SizeEmptyText = "empty string provided for size";
inline constexpr const char* SizeNegativeText = "size %s is negative";
inline constexpr const char* SizeTooLargeText = "size %s is too large";
