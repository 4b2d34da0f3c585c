#include <QMessageBox>
#include <QtTest>

#include "alertfixture.h"
#include "alerts/notray.h"
#include "support/windowinside.h"

// The notice that the desktop has no system tray: the remedy it names on
// each desktop, and that it never covers an alert (it waits while a popup
// is up and goes when an alert comes). Without a session bus it is the
// message box.
class NoTrayNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void remedyOfTheDesktop_data();
    void remedyOfTheDesktop();
    void alertTakesTheNoticeDown();
    void noticeWaitsForThePopup();

private:
    static QMessageBox *notice(MainWindow &w)
    {
        auto *box = w.findChild<QMessageBox *>(QStringLiteral("NoTrayMessage"));
        return box && box->isVisible() ? box : nullptr;
    }
};

void NoTrayNoticeTest::remedyOfTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("remedy");

    QTest::newRow("GNOME") << "GNOME" << "To get a tray on GNOME, install the package gnome-shell-extension-appindicator";
    QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << "on GNOME, install the package gnome-shell-extension-appindicator";
    QTest::newRow("MATE") << "MATE" << "To get a tray on MATE, add the \"Notification Area\" applet to a panel";
    QTest::newRow("Xfce") << "XFCE" << "To get a tray on Xfce, add the \"Status Tray Plugin\" to a panel";
    QTest::newRow("LXQt") << "LXQt" << "To get a tray on LXQt, add the \"Status Notifier\" widget to the panel";
    QTest::newRow("another") << "X-Cinnamon" << "To get a tray, add a notification-area or status-notifier applet";
    QTest::newRow("none said") << "" << "To get a tray, add a notification-area or status-notifier applet";
}

void NoTrayNoticeTest::remedyOfTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QString, remedy);
    const QString text = noTrayText(desktop);
    QVERIFY2(text.startsWith(QStringLiteral("This desktop has no system tray, so Kestrin Control keeps running "
                                            "minimised in the task bar. ")),
             qPrintable(text));
    QVERIFY2(text.contains(remedy), qPrintable(text));
    if (!desktop.contains(QStringLiteral("GNOME")))
        QVERIFY2(!text.contains(QStringLiteral("GNOME")), qPrintable(text));
}

void NoTrayNoticeTest::alertTakesTheNoticeDown()
{
    AlertFixture f;
    announceMissingTray(&f.w());
    QTRY_VERIFY_WITH_TIMEOUT(notice(f.w()), 10000);
    f.w().raiseAlert(false);
    QVERIFY(inside(f.w()).popup->isVisible());
    QTRY_VERIFY(!notice(f.w()));
}

void NoTrayNoticeTest::noticeWaitsForThePopup()
{
    AlertFixture f;
    f.w().raiseAlert(false);
    announceMissingTray(&f.w());
    // Its moment after start comes and goes while the popup is up.
    QTest::qWait(3000);
    QVERIFY(!notice(f.w()));
    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(notice(f.w()), 10000);
}

QTEST_MAIN(NoTrayNoticeTest)
#include "tst_notraynotice.moc"
