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

    // Records.
    std::vector<KeyInput> keyEvents;
    std::vector<unsigned> waits;
    int fullScreenQueries = 0;
    int processNameQueries = 0;
    int notificationStarts = 0;
    DeviceEventSink *sink = nullptr;
};
