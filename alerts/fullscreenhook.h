#pragma once

#include <cstddef>

// The module name of the process in front, as last read for the overlay
// hook: a NUL-terminated 8-bit string. Both hook library calls get its
// address; the next query overwrites it.
constexpr std::size_t processNameSize = 260;
extern char processName[processNameSize];
