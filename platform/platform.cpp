/*
 * Looks up the platform on each call, so a replacement applies at once.
 */
#include "platform.h"

namespace {
Platform *testPlatform = nullptr;
}

Platform &currentPlatform()
{
    return testPlatform ? *testPlatform : nativePlatform();
}

void setPlatformForTesting(Platform *platform)
{
    testPlatform = platform;
}
