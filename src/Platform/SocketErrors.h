#pragma once

#include "Foundation/Error.h"
#include "Foundation/StringClass.h"

// The system's text for an error number, without trailing dots, blanks or
// line ends; empty when the system has none.
String systemErrorText(int code);

// Throws PlatformKind::Network "<text>: <system text> (<code>)".
[[noreturn]] void raiseSocketError(const char* text, int code);

// A new IPv4 stream socket; raises on failure.
int createTcpSocket();
