#include "app/mainwindow.h"

#include "platform/platform.h"

namespace {

// Windows+D shows the desktop, Windows+E opens a file explorer window; the
// Windows key is let go between the two chords.
struct KeyStep
{
    std::uint16_t virtualKey;
    std::uint32_t flags;
};

constexpr KeyStep switchSteps[] = {
    {VirtualKeyLeftWindows, 0}, {VirtualKeyD, 0},
    {VirtualKeyD, KeyEventKeyUp}, {VirtualKeyLeftWindows, KeyEventKeyUp},
    {VirtualKeyLeftWindows, 0}, {VirtualKeyE, 0},
    {VirtualKeyE, KeyEventKeyUp}, {VirtualKeyLeftWindows, KeyEventKeyUp},
};

} // namespace

void MainWindow::switchWindows()
{
    keyInput.type = 1; // INPUT_KEYBOARD
    keyInput.wScan = 0;
    keyInput.time = 0;
    keyInput.dwExtraInfo = 0;
    for (const KeyStep &step : switchSteps) {
        keyInput.wVk = step.virtualKey;
        keyInput.dwFlags = step.flags;
        currentPlatform().sendKeyEvent(keyInput);
    }
}
