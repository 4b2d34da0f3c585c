// Key injection, the full-screen test and the foreground process name.
#include "win32platform.h"

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <cstring>

bool win32IsFullScreenInPlay()
{
    HWND window = GetForegroundWindow();
    if (!window)
        return false;
    WINDOWINFO info = {};
    info.cbSize = sizeof info;
    if (!GetWindowInfo(window, &info) || !(info.dwExStyle & WS_EX_TOPMOST))
        return false;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect = {};
    if (!GetWindowRect(window, &rect))
        return false;
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    return width >= screenWidth && height >= screenHeight;
}

bool win32ForegroundProcessName(char *processName, std::size_t size)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);

    // A capacity of 60 cuts a longer module name to its first 59 characters.
    // Some systems fill all 60 places of a name that does not fit and leave
    // out the terminator, so the 60th place is cleared whatever the call did.
    constexpr DWORD capacity = 60;
    wchar_t moduleName[100] = {};
    DWORD length = 0;
    if (process) {
        length = K32GetModuleBaseNameW(process, nullptr, moduleName, capacity);
        moduleName[capacity - 1] = L'\0';
        CloseHandle(process);
    }
    if (length == 0 || size == 0)
        return false;

    // The 8-bit form goes through a buffer of its own, so a name with a
    // character that has no 8-bit form (the conversion fails) leaves
    // processName as it was, like a name that could not be read.
    char converted[200] = {};
    const std::size_t written = std::wcstombs(converted, moduleName, sizeof converted);
    if (written == static_cast<std::size_t>(-1))
        return false;
    std::size_t length8 = written < sizeof converted ? written : sizeof converted - 1;
    if (length8 > size - 1)
        length8 = size - 1;
    std::memcpy(processName, converted, length8);
    processName[length8] = '\0';
    return true;
}

void win32SendKeyEvent(const KeyInput &keyInput)
{
    INPUT input = {};
    input.type = keyInput.type;
    input.ki.wVk = keyInput.wVk;
    input.ki.wScan = keyInput.wScan;
    input.ki.dwFlags = keyInput.dwFlags;
    input.ki.time = keyInput.time;
    input.ki.dwExtraInfo = static_cast<ULONG_PTR>(keyInput.dwExtraInfo);
    SendInput(1, &input, sizeof(INPUT));
}
