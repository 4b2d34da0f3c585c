// What a person has in front of the Windows program while the tests of
// tests/win32/program drive it under Wine:
//   win32_stage.exe fullscreen READY   a topmost borderless window over the
//                                      whole screen, in front
//   win32_stage.exe keys READY LOG     an ordinary window in front, and every
//                                      key event that reaches the desktop
//                                      (a low-level keyboard hook) appended
//                                      to LOG as "down|up 0xVK"
// Each writes READY once its window is the foreground window, then runs
// until it is ended.

#include "wintest.h"

#include <cstring>

namespace {

const char *keyLog = nullptr;

LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && keyLog) {
        const auto *key = reinterpret_cast<const KBDLLHOOKSTRUCT *>(lParam);
        const bool up = wParam == WM_KEYUP || wParam == WM_SYSKEYUP;
        if (std::FILE *file = std::fopen(keyLog, "a")) {
            std::fprintf(file, "%s 0x%02lX\n", up ? "up" : "down", static_cast<unsigned long>(key->vkCode));
            std::fclose(file);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void writeReady(const char *path)
{
    if (std::FILE *file = std::fopen(path, "w")) {
        std::fputs("ready\n", file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::printf("usage: win32_stage.exe fullscreen READY | keys READY LOG\n");
        return 2;
    }
    HWND window = nullptr;
    if (std::strcmp(argv[1], "fullscreen") == 0) {
        window = wintest::createWindow(L"Kestrin full-screen stage", nullptr, WS_POPUP, WS_EX_TOPMOST, 0, 0,
                                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    } else if (std::strcmp(argv[1], "keys") == 0 && argc == 4) {
        keyLog = argv[3];
        if (!SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, GetModuleHandleW(nullptr), 0)) {
            std::printf("FAIL: no low-level keyboard hook\n");
            return 1;
        }
        window = wintest::createWindow(L"Kestrin key stage", nullptr, WS_OVERLAPPEDWINDOW, 0, 100, 100, 400, 300);
    } else {
        std::printf("unknown stage %s\n", argv[1]);
        return 2;
    }
    if (!window || !wintest::bringToFront(window)) {
        std::printf("FAIL: the stage window is not in front\n");
        return 1;
    }
    writeReady(argv[2]);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
