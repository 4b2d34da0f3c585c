#include <QtTest>

#include <cstring>

#include "alertfixture.h"
#include "alerts/fullscreenhook.h"
#include "support/windowinside.h"

// Alerts while a full-screen application is in front: the tray message in
// place of the popup, and the overlay hook around that application.
class FullScreenHookTest : public QObject
{
    Q_OBJECT

private slots:
    void trayMessageInsteadOfPopup();
    void popupStandsInWithoutTray();
    void warningOverFullScreen_data();
    void warningOverFullScreen();
    void withoutHookLibrary();
    void hookAndReleaseOverTimer();
    void secondAlertWhileHooked();
    void releaseNamesProcessInFront();
    void unreadableProcess_data();
    void unreadableProcess();
    void libraryWithoutSomeFunctions_data();
    void libraryWithoutSomeFunctions();
    void longModuleNameIsCut();
    void sliderReleaseAndCloseReleaseHook();
    void otherIndicatorsStillFollow();
};

using Calls = std::vector<AlertRecord::HookCall>;

// Compares function and module name in call order. The size check comes first because the loop
// indexes both lists by the length of the first.
static bool sameCalls(const Calls &actual, const Calls &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].function != expected[i].function || actual[i].moduleName != expected[i].moduleName)
            return false;
    }
    return true;
}

void FullScreenHookTest::trayMessageInsteadOfPopup()
{
    AlertFixture f;
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);

    QVERIFY(!inside(f.w()).popup->isVisible());
    QCOMPARE(f.record.trayMessages.size(), std::size_t(1));
    QCOMPARE(f.record.trayMessages[0].title, QStringLiteral("Talvo Kestrin"));
    QCOMPARE(f.record.trayMessages[0].message, QStringLiteral("Motion Alert!"));
    QCOMPARE(f.record.trayMessages[0].milliseconds, 3000);
    QCOMPARE(f.popupTimerInterval(), 3000);
    QCOMPARE(f.record.alertLines, QStringList{"Full Screen or Maximized Window In Play"});
}

void FullScreenHookTest::popupStandsInWithoutTray()
{
    AlertFixture f;
    f.platform.fullScreen = true;
    f.record.trayShowsMessages = false;
    f.w().raiseAlert(false);

    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(f.record.trayMessages.empty());
    QCOMPARE(f.record.alertLines, QStringList{"Full Screen or Maximized Window In Play"});
    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());
}

void FullScreenHookTest::warningOverFullScreen_data()
{
    QTest::addColumn<bool>("messageShows");
    QTest::addColumn<bool>("popupToo");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("popup");

    QTest::newRow("a server seen over full screen") << true << false << true << false;
    QTest::newRow("a server that hides it there") << true << true << true << true;
    QTest::newRow("nothing shows a message") << false << false << false << true;
}

void FullScreenHookTest::warningOverFullScreen()
{
    QFETCH(bool, messageShows);
    QFETCH(bool, popupToo);
    QFETCH(bool, message);
    QFETCH(bool, popup);

    AlertFixture f;
    f.loadHookLibrary();
    f.record.trayShowsMessages = messageShows;
    f.record.popupOverFullScreen = popupToo;
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);

    QCOMPARE(f.record.trayMessages.size(), std::size_t(message ? 1 : 0));
    QCOMPARE(inside(f.w()).popup->isVisible(), popup);
    // Over the full-screen window the popup is a window the window manager
    // does not manage, so it stays above that window.
    QCOMPARE(inside(f.w()).popup->aboveEverything(), popup);
    QVERIFY(sameCalls(f.record.hookCalls, {{"HookIntoProcess", "fakeapp"}}));
    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());

    // Without the full-screen window it is the desktop's notification
    // window again, in the same place.
    const QPoint place = inside(f.w()).popup->pos();
    f.platform.fullScreen = false;
    inside(f.w()).alertHoldCount = 0;
    f.w().raiseAlert(false);
    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).popup->aboveEverything());
    QCOMPARE(inside(f.w()).popup->pos(), place);
    QCOMPARE(f.record.trayMessages.size(), std::size_t(message ? 1 : 0));
}

void FullScreenHookTest::withoutHookLibrary()
{
    AlertFixture f;
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);
    f.expirePopupTimer();

    QVERIFY(!inside(f.w()).fullScreenHooked);
    QCOMPARE(f.platform.processNameQueries, 0);
    QCOMPARE(f.record.alertLines, QStringList{"Full Screen or Maximized Window In Play"});
}

void FullScreenHookTest::hookAndReleaseOverTimer()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);

    QVERIFY(inside(f.w()).fullScreenHooked);
    QVERIFY(sameCalls(f.record.hookCalls, {{"HookIntoProcess", "fakeapp"}}));
    QCOMPARE(QByteArray(processName), QByteArray("fakeapp"));

    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).fullScreenHooked);
    QVERIFY(!inside(f.w()).popupTimer.isActive());
    QVERIFY(sameCalls(f.record.hookCalls,
                      {{"HookIntoProcess", "fakeapp"}, {"UnhookFromProcess", "fakeapp"}}));
    QCOMPARE(f.record.alertLines, (QStringList{"Full Screen or Maximized Window In Play", "dll true",
                                               "name=  fakeapp", "FullScreenHooked true", "Unhook!"}));
}

void FullScreenHookTest::secondAlertWhileHooked()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);
    inside(f.w()).alertHoldCount = 0;
    f.w().raiseAlert(false);

    QCOMPARE(f.record.trayMessages.size(), std::size_t(2));
    QVERIFY(sameCalls(f.record.hookCalls, {{"HookIntoProcess", "fakeapp"}}));
    QCOMPARE(f.record.alertLines, (QStringList{"Full Screen or Maximized Window In Play", "dll true",
                                               "name=  fakeapp",
                                               "Full Screen or Maximized Window In Play"}));

    // Released, the next full-screen alert hooks again.
    f.expirePopupTimer();
    f.w().raiseAlert(false);
    QCOMPARE(f.record.hookCalls.size(), std::size_t(3));
    QCOMPARE(f.record.hookCalls[2].function, std::string("HookIntoProcess"));
}

// The name is looked up again at the release and not remembered from the hook. When another
// program has come to the front in between, the release carries that program's name.
void FullScreenHookTest::releaseNamesProcessInFront()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.platform.processName = "game";
    f.w().raiseAlert(false);
    f.platform.processName = "editor";
    f.expirePopupTimer();

    QVERIFY(sameCalls(f.record.hookCalls, {{"HookIntoProcess", "game"}, {"UnhookFromProcess", "editor"}}));
}

void FullScreenHookTest::unreadableProcess_data()
{
    QTest::addColumn<bool>("readableAtHook");
    QTest::addColumn<bool>("readableAtRelease");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("calls");

    const QString inPlay = "Full Screen or Maximized Window In Play";
    // With no name at the alert the flag stays false, so the expiry has nothing to release: no
    // library call is made, although the name could be read by then.
    QTest::newRow("at the hook") << false << true
                                 << QStringList{inPlay, "dll true", "No process for overlay"} << 0;
    // The release logs the flag but then finds no name, so there is no "Unhook!" line and the one
    // recorded call is the hook.
    QTest::newRow("at the release") << true << false
                                    << QStringList{inPlay, "dll true", "name=  fakeapp", "FullScreenHooked true"}
                                    << 1;
}

void FullScreenHookTest::unreadableProcess()
{
    QFETCH(bool, readableAtHook);
    QFETCH(bool, readableAtRelease);
    QFETCH(QStringList, lines);
    QFETCH(int, calls);

    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.platform.processNameReadable = readableAtHook;
    f.w().raiseAlert(false);
    QCOMPARE(inside(f.w()).fullScreenHooked, readableAtHook);
    f.platform.processNameReadable = readableAtRelease;
    f.expirePopupTimer();

    QVERIFY(!inside(f.w()).fullScreenHooked);
    QCOMPARE(f.record.alertLines, lines);
    QCOMPARE(int(f.record.hookCalls.size()), calls);
}

void FullScreenHookTest::libraryWithoutSomeFunctions_data()
{
    QTest::addColumn<bool>("withHook");
    QTest::addColumn<bool>("withUnhook");
    QTest::addColumn<QString>("call");

    // The last column names the one function that is present, and so the only call that should be
    // recorded.
    QTest::newRow("no HookIntoProcess") << false << true << "UnhookFromProcess";
    QTest::newRow("no UnhookFromProcess") << true << false << "HookIntoProcess";
}

void FullScreenHookTest::libraryWithoutSomeFunctions()
{
    QFETCH(bool, withHook);
    QFETCH(bool, withUnhook);
    QFETCH(QString, call);

    AlertFixture f;
    f.loadHookLibrary(withHook, withUnhook);
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);
    QVERIFY(inside(f.w()).fullScreenHooked);
    f.expirePopupTimer();

    // The missing call is skipped; the flag and the lines go on as usual.
    QVERIFY(!inside(f.w()).fullScreenHooked);
    QVERIFY(sameCalls(f.record.hookCalls, {{call.toStdString(), "fakeapp"}}));
    QCOMPARE(f.record.alertLines, (QStringList{"Full Screen or Maximized Window In Play", "dll true",
                                               "name=  fakeapp", "FullScreenHooked true", "Unhook!"}));
}

void FullScreenHookTest::longModuleNameIsCut()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    // Of 70 characters, 59 must arrive, both in the call and in the program's buffer. The cut name
    // has to end in a zero byte, on which the strlen below relies.
    f.platform.processName = std::string(70, 'x');
    f.w().raiseAlert(false);

    QCOMPARE(f.record.hookCalls.size(), std::size_t(1));
    QCOMPARE(f.record.hookCalls[0].moduleName, std::string(59, 'x'));
    QCOMPARE(std::strlen(processName), std::size_t(59));
}

void FullScreenHookTest::sliderReleaseAndCloseReleaseHook()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);

    // A sample shown and released while hooked: the release ends the hook
    // although the popup timer still runs.
    emit inside(f.w()).ui->OpacitySlider->sliderPressed();
    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(inside(f.w()).popupTimer.isActive());
    emit inside(f.w()).ui->OpacitySlider->sliderReleased();
    QVERIFY(!inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).fullScreenHooked);
    QCOMPARE(f.record.hookCalls.back().function, std::string("UnhookFromProcess"));
}

void FullScreenHookTest::otherIndicatorsStillFollow()
{
    AlertFixture f;
    f.loadHookLibrary();
    f.platform.fullScreen = true;
    f.tick(true, true, true);
    f.w().raiseAlert(false);

    QCOMPARE(f.record.sounds.size(), std::size_t(1));
    QCOMPARE(f.record.sounds[0].trayMessages, 1);
    QVERIFY(!f.record.sounds[0].popupVisible);
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(8));
    QCOMPARE(inside(f.w()).alertHoldCount, 1);
}

QTEST_MAIN(FullScreenHookTest)
#include "tst_fullscreenhook.moc"
