// The window switch's eight key events, sent through SendInput, reach the
// focused window's procedure in order, with the virtual-key codes of the
// left Windows key, D and E and with press and release where they belong.

#include "wintest.h"

#include "alerts/windowswitchkeys.h"
#include "platform/win32/win32platform.h"

#include <vector>

namespace {

struct SeenKey
{
    WPARAM virtualKey;
    bool released;
};

std::vector<SeenKey> seen;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Bit 31 of lParam is the transition state: set for a release.
        seen.push_back({wParam, (static_cast<unsigned long long>(lParam) >> 31 & 1) != 0});
        if ((message == WM_KEYUP || message == WM_SYSKEYUP) != seen.back().released)
            wintest::check(false, "the message and its transition bit agree");
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main()
{
    HWND window = wintest::frontWindow(L"Kestrin key test", procedure);
    if (!window)
        return wintest::result();
    SetFocus(window);
    wintest::check(wintest::pumpUntil([window] { return GetFocus() == window; }), "test window has the focus");
    wintest::pumpPending();
    seen.clear();

    KeyInput keyInput;
    sendWindowSwitch(keyInput, [](const KeyInput &input) { win32Platform().sendKeyEvent(input); });

    const SeenKey expected[] = {
        {VK_LWIN, false}, {'D', false}, {'D', true}, {VK_LWIN, true},
        {VK_LWIN, false}, {'E', false}, {'E', true}, {VK_LWIN, true},
    };
    const std::size_t count = sizeof expected / sizeof expected[0];
    // Waits for more than eight too, so that a surplus event shows.
    wintest::pumpUntil([] { return seen.size() >= count; });
    wintest::pumpUntil([] { return seen.size() > count; }, 500);

    std::printf("events seen:");
    for (const SeenKey &key : seen)
        std::printf(" 0x%02llX%s", static_cast<unsigned long long>(key.virtualKey), key.released ? "-up" : "-down");
    std::printf("\n");
    wintest::check(seen.size() == count, "exactly eight key messages arrived");
    for (std::size_t i = 0; i < count && i < seen.size(); ++i) {
        char what[80];
        std::snprintf(what, sizeof what, "event %zu is 0x%02llX %s", i + 1,
                      static_cast<unsigned long long>(expected[i].virtualKey),
                      expected[i].released ? "released" : "pressed");
        wintest::check(seen[i].virtualKey == expected[i].virtualKey && seen[i].released == expected[i].released, what);
    }
    DestroyWindow(window);
    return wintest::result();
}
