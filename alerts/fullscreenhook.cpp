#include "alerts/fullscreenhook.h"

#include "app/mainwindow.h"
#include "base/logging.h"
#include "platform/platform.h"

char processName[processNameSize] = {};

namespace {

bool foregroundProcessName()
{
    return currentPlatform().foregroundProcessName(processName, sizeof processName);
}

} // namespace

void MainWindow::hookForegroundProcess()
{
    qCDebug(lcAlerts) << "dll true";
    if (!foregroundProcessName()) {
        qCDebug(lcAlerts) << "No process for overlay";
        return;
    }
    qCDebug(lcAlerts) << "name= " << processName;
    if (hookIntoProcess)
        hookIntoProcess(processName);
    // Reached only with a name in hand, so after a failed query the next full-screen alert tries
    // again.
    fullScreenHooked = true;
}

void MainWindow::unhookForegroundProcess()
{
    qCDebug(lcAlerts) << "FullScreenHooked true";
    // Cleared before the query, so the hooked state ends even when no name can be read.
    fullScreenHooked = false;
    if (!foregroundProcessName())
        return;
    if (unhookFromProcess)
        unhookFromProcess(processName);
    qCDebug(lcAlerts) << "Unhook!";
}
