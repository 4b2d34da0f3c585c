// The full-screen test on real windows: a topmost foreground window at
// least as wide and as high as the primary screen counts, whatever its
// position; one pixel short, or not topmost, it does not.

#include "wintest.h"

#include "platform/win32/win32platform.h"

namespace {

struct Case
{
    const char *name;
    bool topmost;
    int dx, dy;          // position relative to the screen's corner
    int dwidth, dheight; // size relative to the screen's
    bool fullScreen;
};

const Case cases[] = {
    {"topmost, the screen's size", true, 0, 0, 0, 0, true},
    {"topmost, one pixel shorter", true, 0, 0, 0, -1, false},
    {"topmost, one pixel narrower", true, 0, 0, -1, 0, false},
    {"not topmost, the screen's size", false, 0, 0, 0, 0, false},
    {"topmost, larger than the screen", true, -40, -30, 80, 60, true},
    // Only the size counts: the edges themselves say nothing.
    {"topmost, the screen's size moved up and left", true, -100, -50, 0, 0, true},
    {"topmost, the screen's size moved down and right", true, 200, 100, 0, 0, true},
    {"topmost, one pixel narrower moved right", true, 200, 0, -1, 0, false},
    {"topmost, one pixel shorter moved down", true, 0, 100, 0, -1, false},
    {"topmost, half the screen", true, 0, 0, -960, -540, false},
};

bool hasRect(HWND window, int x, int y, int width, int height)
{
    RECT rect = {};
    return GetWindowRect(window, &rect) && rect.left == x && rect.top == y
        && rect.right - rect.left == width && rect.bottom - rect.top == height;
}

bool isTopmost(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

int main()
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    std::printf("screen %d x %d\n", screenWidth, screenHeight);
    wintest::check(screenWidth > 0 && screenHeight > 0, "the screen has a size");

    for (const Case &c : cases) {
        std::printf("case: %s\n", c.name);
        const int x = c.dx, y = c.dy;
        const int width = screenWidth + c.dwidth, height = screenHeight + c.dheight;
        // A borderless popup: its outer rectangle is exactly the size given.
        HWND window = wintest::createWindow(L"Kestrin full-screen test", nullptr, WS_POPUP,
                                            c.topmost ? WS_EX_TOPMOST : 0, x, y, width, height);
        if (!window) {
            wintest::check(false, "test window created");
            continue;
        }
        SetWindowPos(window, c.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, width, height, SWP_SHOWWINDOW);
        const bool front = wintest::bringToFront(window);
        wintest::check(front, "  the window is in front");
        // The window manager may move the window once it is mapped; put it
        // back until it holds the rectangle of the case.
        const bool placed = wintest::pumpUntil([&] {
            if (hasRect(window, x, y, width, height))
                return true;
            SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            return false;
        });
        wintest::check(placed, "  the window has the rectangle of the case");
        wintest::check(isTopmost(window) == c.topmost, "  the window is topmost exactly when the case says so");
        if (front && placed) {
            const bool answer = win32Platform().isFullScreenInPlay();
            std::printf("  full screen: %s (expected %s)\n", answer ? "true" : "false", c.fullScreen ? "true" : "false");
            wintest::check(answer == c.fullScreen, "  the full-screen test answers as expected");
        }
        DestroyWindow(window);
        wintest::pumpPending();
    }
    return wintest::result();
}
