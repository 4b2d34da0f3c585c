#include <QtTest>

#include "alertfixture.h"
#include "support/windowinside.h"

// The window switch shows the desktop, then opens a file manager: through
// the desktop's own means where the platform has them, else by typing
// Windows+D, then Windows+E.
class WindowSwitchTest : public QObject
{
    Q_OBJECT

private slots:
    void eightEventsInOrder();
    void everyRunSendsAllEvents();
    void desktopMeansReplaceTheirChord_data();
    void desktopMeansReplaceTheirChord();
    void popupStaysUpThroughTheSwitch();
};

void WindowSwitchTest::eightEventsInOrder()
{
    AlertFixture f;
    // Leftovers in the record must not leak into the events.
    inside(f.w()).keyInput.type = 7;
    inside(f.w()).keyInput.wScan = 99;
    inside(f.w()).keyInput.time = 1234;
    inside(f.w()).keyInput.dwExtraInfo = 42;
    f.tick(false, false, true);
    inside(f.w()).settingsKeeper->alertEnabled = false;
    inside(f.w()).ui->TestButton01->click();

    const struct { quint16 vk; quint32 flags; } expected[] = {
        {0x5B, 0}, {0x44, 0}, {0x44, 2}, {0x5B, 2},
        {0x5B, 0}, {0x45, 0}, {0x45, 2}, {0x5B, 2},
    };
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(8));
    for (std::size_t i = 0; i < 8; ++i) {
        const KeyInput &event = f.platform.keyEvents[i];
        QCOMPARE(event.wVk, expected[i].vk);
        QCOMPARE(event.dwFlags, expected[i].flags);
        QCOMPARE(event.type, quint32(1));
        QCOMPARE(event.wScan, quint16(0));
        QCOMPARE(event.time, quint32(0));
        QCOMPARE(event.dwExtraInfo, std::uintptr_t(0));
    }
}

void WindowSwitchTest::everyRunSendsAllEvents()
{
    AlertFixture f;
    f.w().switchWindows();
    f.w().switchWindows();
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(16));
    QCOMPARE(f.platform.keyEvents[8].wVk, quint16(0x5B));
    QCOMPARE(f.platform.keyEvents[8].dwFlags, quint32(0));
}

void WindowSwitchTest::desktopMeansReplaceTheirChord_data()
{
    QTest::addColumn<QByteArray>("desktopMeans");
    QTest::addColumn<QByteArray>("fileManagerMeans");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("keysTypable");
    const QStringList chord{"key", "key", "key", "key"};
    QTest::newRow("both by the desktop")
        << QByteArray("ewmh-a") << QByteArray("bus-a") << QStringList{"desktop", "file manager"}
        << QStringList{"Window switch: show desktop by ewmh-a", "Window switch: file manager by bus-a"} << true;
    QTest::newRow("file manager by keys")
        << QByteArray("ewmh-b") << QByteArray() << (QStringList{"desktop", "file manager"} + chord)
        << QStringList{"Window switch: show desktop by ewmh-b", "Window switch: file manager by keys Windows+E"} << true;
    QTest::newRow("show desktop by keys")
        << QByteArray() << QByteArray("bus-c") << (QStringList{"desktop"} + chord + QStringList{"file manager"})
        << QStringList{"Window switch: show desktop by keys Windows+D", "Window switch: file manager by bus-c"} << true;
    // A native Wayland client: keys reach nothing, so the half without a
    // means is left out, said once, and nothing is typed.
    const QString leftOut = QStringLiteral(
        " left out: this desktop offers a program no way to do it and typed keys reach no window");
    QTest::newRow("show desktop left out")
        << QByteArray() << QByteArray("bus-d") << QStringList{"desktop", "file manager"}
        << QStringList{"Window switch: show desktop" + leftOut, "Window switch: file manager by bus-d"} << false;
}

void WindowSwitchTest::desktopMeansReplaceTheirChord()
{
    QFETCH(QByteArray, desktopMeans);
    QFETCH(QByteArray, fileManagerMeans);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QFETCH(bool, keysTypable);
    AlertFixture f;
    f.platform.keysTypable = keysTypable;
    f.platform.showDesktopMeans = desktopMeans.isEmpty() ? nullptr : desktopMeans.constData();
    f.platform.fileManagerMeans = fileManagerMeans.isEmpty() ? nullptr : fileManagerMeans.constData();
    f.w().switchWindows();
    f.w().switchWindows();

    QStringList seen;
    for (const std::string &step : f.platform.switchSteps)
        seen << QString::fromStdString(step);
    QCOMPARE(seen, steps + steps);
    // A chord typed alone is the right one, whole.
    if (!f.platform.keyEvents.empty()) {
        const quint16 letter = desktopMeans.isEmpty() ? 0x44 : 0x45;
        QCOMPARE(f.platform.keyEvents.size(), std::size_t(8));
        QCOMPARE(f.platform.keyEvents[1].wVk, letter);
        QCOMPARE(f.platform.keyEvents[3].wVk, quint16(0x5B));
        QCOMPARE(f.platform.keyEvents[3].dwFlags, quint32(2));
    }
    // Each means is named once, however often it serves. (Every row changes
    // both means from the row before, so each is new here.)
    QCOMPARE(f.record.alertLines.filter(QStringLiteral("Window switch:")), lines);
}

void WindowSwitchTest::popupStaysUpThroughTheSwitch()
{
    AlertFixture f;
    f.platform.showDesktopMeans = "ewmh";
    f.platform.fileManagerMeans = "bus";
    f.tick(true, false, true);
    inside(f.w()).ui->TestButton01->click();
    QVERIFY(inside(f.w()).popup->isVisible());
    // Readied as a notification window before it was shown.
    QCOMPARE(f.platform.notificationWindows.size(), std::size_t(1));
    QCOMPARE(f.platform.notificationWindows.front(), std::uintptr_t(inside(f.w()).popup->winId()));
    QCOMPARE(f.platform.throughShowDesktop, std::vector<bool>{true});
    QCOMPARE(f.platform.switchSteps, (std::vector<std::string>{"desktop", "file manager"}));
    // Without the switch the next popup is readied as a plain notification.
    inside(f.w()).popup->hide();
    f.tick(true, false, false);
    inside(f.w()).ui->TestButton01->click();
    QVERIFY(inside(f.w()).popup->isVisible());
    QCOMPARE(f.platform.throughShowDesktop, (std::vector<bool>{true, false}));
}

QTEST_MAIN(WindowSwitchTest)
#include "tst_windowswitch.moc"
