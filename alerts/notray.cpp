#include "notray.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "alerts/desktopnotifier.h"
#include "alerts/qpopupwidget.h"
#include "base/constants.h"
#include "base/logging.h"

namespace {

constexpr int settleMs = 2000;
// Long enough to read twice, short enough not to stay in the way.
constexpr int shownMs = 20000;

QPointer<DesktopNotifier> noticeSent;
QPointer<QMessageBox> noticeBox;

bool alertPopupShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        return w->isVisible() && dynamic_cast<const QPopupWidget *>(w);
    });
}

void tellMissingTray(QPointer<QWidget> window)
{
    if (!window || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (alertPopupShown()) {
        QTimer::singleShot(settleMs, window, [window] { tellMissingTray(window); });
        return;
    }
    const QString text = noTrayText(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    qCDebug(lcApp) << "No system tray: telling the user";
    auto *notifier = new DesktopNotifier(window);
    if (notifier->notify(appTitle, text, DesktopNotifier::Normal, shownMs)) {
        noticeSent = notifier;
        return;
    }
    delete notifier;
    auto *box = new QMessageBox(QMessageBox::Information, appTitle, text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("NoTrayMessage"));
    QTimer::singleShot(shownMs, box, &QWidget::close);
    noticeBox = box;
    box->show();
}

} // namespace

QString noTrayText(const QString &currentDesktop)
{
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto on = [&names](const char *name) { return names.contains(QLatin1String(name), Qt::CaseInsensitive); };
    QString remedy;
    if (on("GNOME"))
        remedy = QStringLiteral("To get a tray on GNOME, install the package gnome-shell-extension-appindicator "
                                "and turn on its extension.");
    else if (on("MATE"))
        remedy = QStringLiteral("To get a tray on MATE, add the \"Notification Area\" applet to a panel "
                                "(right click on the panel, \"Add to Panel...\").");
    else if (on("XFCE"))
        remedy = QStringLiteral("To get a tray on Xfce, add the \"Status Tray Plugin\" to a panel "
                                "(right click on the panel, Panel > \"Add New Items...\").");
    else if (on("LXQt"))
        remedy = QStringLiteral("To get a tray on LXQt, add the \"Status Notifier\" widget to the panel "
                                "(right click on the panel, \"Manage Widgets\").");
    else
        remedy = QStringLiteral("To get a tray, add a notification-area or status-notifier applet "
                                "to the desktop's panel.");
    return QStringLiteral("This desktop has no system tray, so Kestrin Control keeps running minimised "
                          "in the task bar. ")
        + remedy;
}

void announceMissingTray(QWidget *window)
{
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(settleMs, window, [guarded] { tellMissingTray(guarded); });
}

void withdrawNoTrayNotice()
{
    if (noticeSent)
        noticeSent->withdraw();
    if (noticeBox)
        noticeBox->close();
}
