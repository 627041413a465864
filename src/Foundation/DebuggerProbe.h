#pragma once
// Whether a debugger (any tracer) is attached to this process.

bool debuggerAttached() noexcept;
