#include "app/mainwindow.h"

#include <QByteArray>

#include "alerts/qpopupwidget.h"
#include "alerts/windowswitchkeys.h"
#include "app/logging.h"
#include "platform/platform.h"

namespace {

// One debug line names the means of each half of the switch, the first
// time it is used (and again should the desktop's means change).
void sayMeans(QByteArray &said, const char *what, const char *means)
{
    if (said == means)
        return;
    said = means;
    qCDebug(lcAlerts).noquote() << "Window switch:" << what << "by" << means;
}

} // namespace

void MainWindow::switchWindows()
{
    static QByteArray desktopMeans;
    static QByteArray fileManagerMeans;
    Platform &platform = currentPlatform();
    auto send = [&platform](const KeyInput &input) { platform.sendKeyEvent(input); };

    // Show the desktop, then open a file manager window: through the
    // desktop's own means where it has them, else by the key chords
    // Windows+D and Windows+E.
    const char *desktop = platform.showDesktop();
    if (!desktop)
        sendSwitchChord(keyInput, SwitchChord::ShowDesktop, send);
    sayMeans(desktopMeans, "show desktop", desktop ? desktop : "keys Windows+D");

    const char *fileManager = platform.openFileManager();
    if (!fileManager)
        sendSwitchChord(keyInput, SwitchChord::OpenFileManager, send);
    sayMeans(fileManagerMeans, "file manager", fileManager ? fileManager : "keys Windows+E");

    // The alert popup stays in front of what the switch brought up.
    if (popup && popup->isVisible())
        popup->raise();
}
