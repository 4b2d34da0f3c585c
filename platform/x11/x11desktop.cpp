#include "x11desktop.h"

void x11SendKeyEvent(const KeyInput &)
{
}

bool x11IsFullScreenInPlay()
{
    return false;
}

bool x11ForegroundProcessName(char *, std::size_t)
{
    return false;
}
