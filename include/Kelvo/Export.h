#pragma once
// Symbols of the client library that applications may link against.

#ifndef KELVO_EXPORT
#define KELVO_EXPORT __attribute__((visibility("default")))
#endif
