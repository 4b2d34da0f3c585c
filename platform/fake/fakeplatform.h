#pragma once

// A platform for tests: records what the program asks of the desktop and
// answers as the test says. Installs itself for its lifetime.

#include <string>
#include <vector>

#include "platform/platform.h"

class FakePlatform : public Platform
{
public:
    FakePlatform();
    ~FakePlatform() override;

    void sendKeyEvent(const KeyInput &input) override;
    const char *showDesktop() override;
    const char *openFileManager() override;
    bool canTypeKeys() override { return keysTypable; }
    void prepareNotificationWindow(std::uintptr_t nativeWindow, bool throughShowDesktop) override;
    bool primaryFreeArea(int &x, int &y, int &width, int &height) override;
    bool isFullScreenInPlay() override;
    bool foregroundProcessName(char *processName, std::size_t size) override;
    void blockingWait(unsigned milliseconds) override;
    bool startDeviceNotifications(std::uintptr_t nativeWindow, DeviceEventSink *sink) override;

    // Hands an event to the sink the program registered, as a desktop would.
    void deliverDeviceEvent(DeviceAction action);

    // Answers.
    bool fullScreen = false;
    bool processNameReadable = true;
    std::string processName = "fakeapp";
    // The means the desktop offers for the window switch; none: keys.
    const char *showDesktopMeans = nullptr;
    const char *fileManagerMeans = nullptr;
    // Whether a blocking wait really blocks (as it would on a desktop)
    // rather than only being recorded.
    bool waitsBlock = false;
    // Whether typed keys reach the desktop.
    bool keysTypable = true;
    // The primary monitor's free area (x, y, width, height); none: the toolkit's.
    std::vector<int> freeArea;

    // Records.
    std::vector<KeyInput> keyEvents;
    // The window switch's requests in order: "desktop", "file manager" and
    // "key" for each key event.
    std::vector<std::string> switchSteps;
    std::vector<unsigned> waits;
    int fullScreenQueries = 0;
    int processNameQueries = 0;
    int notificationStarts = 0;
    std::vector<std::uintptr_t> notificationWindows;  // readied before each show
    std::vector<bool> throughShowDesktop;             // and whether the desktop was to be shown
    DeviceEventSink *sink = nullptr;
};
