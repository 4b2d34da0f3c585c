#include <QtTest>

#include "alertfixture.h"

// The window switch types Windows+D, then Windows+E.
class WindowSwitchTest : public QObject
{
    Q_OBJECT

private slots:
    void eightEventsInOrder();
    void everyRunSendsAllEvents();
};

void WindowSwitchTest::eightEventsInOrder()
{
    AlertFixture f;
    // Leftovers in the record must not leak into the events.
    f.w().keyInput.type = 7;
    f.w().keyInput.wScan = 99;
    f.w().keyInput.time = 1234;
    f.w().keyInput.dwExtraInfo = 42;
    f.tick(false, false, true);
    f.w().settingsKeeper->alertEnabled = false;
    f.w().ui->TestButton01->click();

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

QTEST_MAIN(WindowSwitchTest)
#include "tst_windowswitch.moc"
