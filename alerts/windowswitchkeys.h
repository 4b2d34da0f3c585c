#pragma once

// The eight key events of the window switch: Windows+D shows the desktop,
// Windows+E opens a file explorer window; the Windows key is let go
// between the two chords. Free of Qt, so the Windows test programs drive
// the desktop with the very events the application sends.

#include <cstdint>

#include "platform/keyinput.h"

struct WindowSwitchStep
{
    std::uint16_t virtualKey;
    std::uint32_t flags;
};

constexpr WindowSwitchStep windowSwitchSteps[] = {
    {VirtualKeyLeftWindows, 0}, {VirtualKeyD, 0},
    {VirtualKeyD, KeyEventKeyUp}, {VirtualKeyLeftWindows, KeyEventKeyUp},
    {VirtualKeyLeftWindows, 0}, {VirtualKeyE, 0},
    {VirtualKeyE, KeyEventKeyUp}, {VirtualKeyLeftWindows, KeyEventKeyUp},
};

// Fills the one record used for every event and hands each event to send,
// one at a time: between the events only the key and the flags change.
template <typename Send>
void sendWindowSwitch(KeyInput &keyInput, Send &&send)
{
    keyInput.type = 1; // INPUT_KEYBOARD
    keyInput.wScan = 0;
    keyInput.time = 0;
    keyInput.dwExtraInfo = 0;
    for (const WindowSwitchStep &step : windowSwitchSteps) {
        keyInput.wVk = step.virtualKey;
        keyInput.dwFlags = step.flags;
        send(static_cast<const KeyInput &>(keyInput));
    }
}
