#pragma once

#include <cstdint>

// One synthetic keyboard event, laid out like the keyboard part of the
// Windows INPUT record: the window switch fills it and hands it to the
// platform one event at a time.
struct KeyInput
{
    std::uint32_t type = 1;          // INPUT_KEYBOARD
    std::uint16_t wVk = 0;           // virtual-key code
    std::uint16_t wScan = 0;
    std::uint32_t dwFlags = 0;       // 0 press, KeyEventKeyUp release
    std::uint32_t time = 0;
    std::uintptr_t dwExtraInfo = 0;
};

constexpr std::uint16_t VirtualKeyLeftWindows = 0x5B;
constexpr std::uint16_t VirtualKeyD = 0x44;
constexpr std::uint16_t VirtualKeyE = 0x45;
constexpr std::uint32_t KeyEventKeyUp = 2;
