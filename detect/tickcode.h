#pragma once

// Marks the functions that every poll tick runs, hidden or shown. GCC (and
// Clang) put them together in the hot part of the program's text: after each
// 10 ms sleep a tick finds its code on two pages instead of eight, each of
// which would have to be brought back. It also lets the compiler optimise
// them harder; what they compute is the same.
#if defined(__GNUC__)
#define KESTRIN_TICK_CODE __attribute__((hot))
#else
#define KESTRIN_TICK_CODE
#endif
