#include "platform.h"

Platform &nativePlatform();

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
