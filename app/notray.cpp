/*
 * Checks for a tray once, two seconds after the call, and if there is none tries a desktop
 * notification first and a message box second. The timer needs a running event loop.
 */
#include "notray.h"

#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "alerts/desktopnotifier.h"
#include "app/constants.h"
#include "app/logging.h"

namespace {

constexpr int settleMs = 2000;

const char *noTrayText =
    "This desktop has no system tray, so Kestrin Control keeps running minimised "
    "in the task bar. To get a tray on GNOME, install the package "
    "gnome-shell-extension-appindicator and turn on its extension.";

} // namespace

void announceMissingTray(QWidget *window)
{
    QPointer<QWidget> guarded(window);
    // With the window as context, the call is dropped if the window is destroyed during the wait.
    QTimer::singleShot(settleMs, window, [guarded] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return;
        const QString text = QString::fromLatin1(noTrayText);
        qCDebug(lcApp) << "No system tray: telling the user";
        auto *notifier = new DesktopNotifier(guarded);
        if (notifier->notify(appTitle, text, DesktopNotifier::Normal, 0))
            return;
        auto *box = new QMessageBox(QMessageBox::Information, appTitle, text, QMessageBox::Ok, guarded);
        // The box is shown without blocking, so nothing here waits to delete it; closing it frees
        // it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("NoTrayMessage"));
        box->show();
    });
}
