#pragma once

// Small helpers shared by the Windows test programs: checks that print
// what failed, a test window of one's own, and waits that pump the
// window messages until a condition holds (never a fixed sleep).

#include <windows.h>

#include <cstdio>
#include <functional>

namespace wintest {

inline int &failureCount()
{
    static int failures = 0;
    return failures;
}

inline void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++failureCount();
}

// What every program returns from main.
inline int result()
{
    std::printf("%d failure(s)\n", failureCount());
    std::fflush(stdout);
    return failureCount() == 0 ? 0 : 1;
}

// Generous: Wine on a loaded machine.
constexpr ULONGLONG defaultTimeout = 30000;

// Handles the window messages until the condition holds or the time is up.
inline bool pumpUntil(const std::function<bool()> &condition, ULONGLONG timeout = defaultTimeout)
{
    const ULONGLONG deadline = GetTickCount64() + timeout;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now < 50 ? deadline - now : 50), QS_ALLINPUT);
    }
}

// Handles what is queued now.
inline void pumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline HWND createWindow(const wchar_t *title, WNDPROC procedure, DWORD style, DWORD exStyle,
                         int x, int y, int width, int height)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static bool registered = false;
    const wchar_t *className = L"KestrinWin32Test";
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = className;
        registered = RegisterClassW(&windowClass) != 0;
    }
    HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (window && procedure)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return window;
}

// Shows the window and waits until it is the foreground window.
inline bool bringToFront(HWND window)
{
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return pumpUntil([window] {
        if (GetForegroundWindow() != window)
            SetForegroundWindow(window);
        return GetForegroundWindow() == window;
    });
}

// An ordinary window of the program, shown and in front; null (with the
// failure counted) when it cannot be created.
inline HWND frontWindow(const wchar_t *title, WNDPROC procedure)
{
    HWND window = createWindow(title, procedure, WS_OVERLAPPEDWINDOW, 0, 100, 100, 400, 300);
    check(window != nullptr, "test window created");
    if (window)
        check(bringToFront(window), "test window in front");
    return window;
}

} // namespace wintest
