#pragma once

// The eight key events of the window switch: Windows+D shows the desktop,
// Windows+E opens a file explorer window; the Windows key is let go
// between the two chords. Free of Qt, so the Windows test programs drive
// the desktop with the very events the application sends.

#include <cstddef>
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

// The two chords, four events each, in the order of windowSwitchSteps.
enum class SwitchChord { ShowDesktop = 0, OpenFileManager = 1 };

// Fills the one record used for every event and hands the chord's events to
// send, one at a time: between the events only the key and the flags change.
template <typename Send>
void sendSwitchChord(KeyInput &keyInput, SwitchChord chord, Send &&send)
{
    keyInput.type = 1; // INPUT_KEYBOARD
    keyInput.wScan = 0;
    keyInput.time = 0;
    keyInput.dwExtraInfo = 0;
    const std::size_t first = chord == SwitchChord::ShowDesktop ? 0 : 4;
    for (std::size_t i = first; i < first + 4; ++i) {
        keyInput.wVk = windowSwitchSteps[i].virtualKey;
        keyInput.dwFlags = windowSwitchSteps[i].flags;
        send(static_cast<const KeyInput &>(keyInput));
    }
}

// All eight events: Windows+D, then Windows+E.
template <typename Send>
void sendWindowSwitch(KeyInput &keyInput, Send &&send)
{
    sendSwitchChord(keyInput, SwitchChord::ShowDesktop, send);
    sendSwitchChord(keyInput, SwitchChord::OpenFileManager, send);
}
