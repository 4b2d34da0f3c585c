#include "app/mainwindow.h"

#include "alerts/windowswitchkeys.h"
#include "platform/platform.h"

void MainWindow::switchWindows()
{
    sendWindowSwitch(keyInput, [](const KeyInput &input) { currentPlatform().sendKeyEvent(input); });
}
