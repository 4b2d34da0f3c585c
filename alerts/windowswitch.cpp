#include "app/mainwindow.h"

#include <QByteArray>

#include "alerts/qpopupwidget.h"
#include "alerts/windowswitchkeys.h"
#include "base/logging.h"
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

// Where the desktop has no means of its own and typed keys reach nothing,
// the half is left out, and said so once.
void sayMissing(QByteArray &said, const char *what)
{
    if (said == "none")
        return;
    said = "none";
    qCWarning(lcAlerts).noquote() << "Window switch:" << what
                                  << "left out: this desktop offers a program no way to do it and typed keys reach no window";
}

} // namespace

void MainWindow::switchWindows()
{
    static QByteArray desktopMeans;
    static QByteArray fileManagerMeans;
    Platform &platform = currentPlatform();
    auto send = [&platform](const KeyInput &input) { platform.sendKeyEvent(input); };

    // Each half through the desktop's own means where it has one, else by
    // its key chord, else (keys reach no window) left out.
    auto half = [&](const char *means, QByteArray &said, const char *what, SwitchChord chord,
                    const char *keys) {
        if (means)
            sayMeans(said, what, means);
        else if (!platform.canTypeKeys())
            sayMissing(said, what);
        else {
            sendSwitchChord(keyInput, chord, send);
            sayMeans(said, what, keys);
        }
    };
    // Show the desktop, then open a file manager window.
    half(platform.showDesktop(), desktopMeans, "show desktop", SwitchChord::ShowDesktop, "keys Windows+D");
    half(platform.openFileManager(), fileManagerMeans, "file manager", SwitchChord::OpenFileManager,
         "keys Windows+E");

    // The alert popup stays in front of what the switch brought up.
    if (popup && popup->isVisible())
        popup->raise();
}
