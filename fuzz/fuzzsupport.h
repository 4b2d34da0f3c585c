#pragma once

// What the fuzz targets share: a reader that takes typed values from the
// fuzzer's bytes, a check that stops the run with a message, a silent debug
// log, and one offscreen application per process.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// Hands out the input front to back; past the end every value is 0.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}

    bool empty() const { return position >= size; }
    std::size_t remaining() const { return empty() ? 0 : size - position; }

    std::uint8_t u8() { return empty() ? 0 : data[position++]; }
    std::uint16_t u16() { return std::uint16_t(u8() | (unsigned(u8()) << 8)); }
    std::uint32_t u32() { return std::uint32_t(u16()) | (std::uint32_t(u16()) << 16); }
    std::int32_t i32() { return std::int32_t(u32()); }
    bool flag() { return (u8() & 1) != 0; }

    // A 32-bit value that is often one of the edges (0, 1, -1, the limits,
    // the panel's range ends) and otherwise any value.
    std::int32_t edgy32();

    std::vector<std::uint8_t> bytes(std::size_t count);
    // Wide characters of any value, NUL and invalid code points included.
    std::wstring wide(std::size_t count);

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t position = 0;
};

// Debug lines are still formatted (that is code under test) but go nowhere.
void silenceDebugLog();

// The one offscreen QApplication of the process, with the settings and
// data folders in a fresh temporary folder. Safe to call repeatedly.
void startFuzzApplication();
