// The module base name of the foreground window's process, as the overlay
// hook receives it: this program's own name, cut to 59 characters when
// longer, NUL-terminated in the 260-byte name buffer.
//   win32_processname.exe EXPECTED-NAME

#include "wintest.h"

#include "platform/win32/win32platform.h"

#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::printf("usage: %s EXPECTED-NAME\n", argv[0]);
        return 2;
    }
    const char *expected = argv[1];
    std::printf("expected name: %s (%zu characters)\n", expected, std::strlen(expected));

    HWND window = wintest::frontWindow(L"Kestrin process name test", nullptr);
    if (!window)
        return wintest::result();

    // Filled with a mark, so that a missing terminator or a write past it shows.
    char processName[260];
    std::memset(processName, '#', sizeof processName);
    const bool read = win32Platform().foregroundProcessName(processName, sizeof processName);
    wintest::check(read, "a name was read");
    const void *end = std::memchr(processName, '\0', sizeof processName);
    wintest::check(end != nullptr, "the name ends with a NUL");
    if (read && end) {
        std::printf("name read: %s (%zu characters)\n", processName, std::strlen(processName));
        wintest::check(std::strcmp(processName, expected) == 0, "the name is the expected one");
        const std::size_t length = std::strlen(processName);
        bool untouched = true;
        for (std::size_t i = length + 1; i < sizeof processName; ++i)
            untouched = untouched && processName[i] == '#';
        wintest::check(untouched, "nothing is written after the NUL");
    }

    // A buffer one byte too small for the name and its NUL gets all but the
    // last character; the byte after the buffer stays as it was.
    const std::size_t size = std::strlen(expected);
    char small[300];
    std::memset(small, '#', sizeof small);
    const bool readSmall = size < sizeof small && win32Platform().foregroundProcessName(small, size);
    wintest::check(readSmall && std::memchr(small, '\0', size) == small + size - 1
                       && std::strncmp(small, expected, size - 1) == 0 && small[size] == '#',
                   "a buffer as long as the name gets all but its last character and a NUL");

    DestroyWindow(window);
    return wintest::result();
}
