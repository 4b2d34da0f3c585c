#include "fakeplatform.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

FakePlatform::FakePlatform()
{
    setPlatformForTesting(this);
}

FakePlatform::~FakePlatform()
{
    // Restores the native platform, not an earlier fake, so lifetimes of two fakes should not
    // overlap.
    setPlatformForTesting(nullptr);
}

void FakePlatform::sendKeyEvent(const KeyInput &input)
{
    keyEvents.push_back(input);
    switchSteps.push_back("key");
}

const char *FakePlatform::showDesktop()
{
    switchSteps.push_back("desktop");
    return showDesktopMeans;
}

const char *FakePlatform::openFileManager()
{
    switchSteps.push_back("file manager");
    return fileManagerMeans;
}

bool FakePlatform::isFullScreenInPlay()
{
    ++fullScreenQueries;
    return fullScreen;
}

bool FakePlatform::foregroundProcessName(char *out, std::size_t size)
{
    ++processNameQueries;
    if (!processNameReadable || size == 0)
        return false;
    // Keeps the interface's limit of 59 characters and leaves room for the NUL: a size of 10
    // copies at most 9.
    const std::size_t n = std::min<std::size_t>({processName.size(), 59, size - 1});
    std::memcpy(out, processName.data(), n);
    out[n] = '\0';
    return true;
}

void FakePlatform::prepareNotificationWindow(std::uintptr_t nativeWindow, bool showDesktopAhead)
{
    notificationWindows.push_back(nativeWindow);
    throughShowDesktop.push_back(showDesktopAhead);
}

bool FakePlatform::primaryFreeArea(int &x, int &y, int &width, int &height)
{
    // Without exactly four numbers the out parameters stay untouched.
    if (freeArea.size() != 4)
        return false;
    x = freeArea[0];
    y = freeArea[1];
    width = freeArea[2];
    height = freeArea[3];
    return true;
}

void FakePlatform::blockingWait(unsigned milliseconds)
{
    waits.push_back(milliseconds);
    if (waitsBlock)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool FakePlatform::startDeviceNotifications(std::uintptr_t, DeviceEventSink *s)
{
    ++notificationStarts;
    sink = s;
    return true;
}

void FakePlatform::deliverDeviceEvent(DeviceAction action)
{
    // An event delivered before a sink is registered is dropped.
    if (sink)
        sink->deviceEvent(action);
}
