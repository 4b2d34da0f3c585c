#include <QtTest>

#include <climits>

#include "alertfixture.h"
#include "support/windowinside.h"

// Which indicators an alert raises, in which order, and how long the popup
// stays up.
class AlertDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void indicatorsFollowSwitchAndBoxes_data();
    void indicatorsFollowSwitchAndBoxes();
    void indicatorsRunInOrder();
    void boxesAreReadAtTheAlert();
    void displayTimeCountsOnceSaved();
    void popupEndsWhenTimerExpires();
    void secondAlertRestartsTimer();
    void popupClickedAwayLeavesTimerToEnd();
    void sliderPressedDuringAlert();
    void sampleReplacesPopupAfterClickAway();
    void displayTimeBounds_data();
    void displayTimeBounds();
    void unrelatedTimerIsNotThePopupTimer();
};

void AlertDispatchTest::indicatorsFollowSwitchAndBoxes_data()
{
    QTest::addColumn<bool>("masterSwitch");
    QTest::addColumn<bool>("testButton");
    QTest::addColumn<bool>("popupBox");
    QTest::addColumn<bool>("soundBox");
    QTest::addColumn<bool>("switchBox");
    QTest::addColumn<bool>("raised");

    // The last column says whether the alert gets through at all, not whether anything shows. With
    // nothing ticked it is still true, because the alert is counted in alertHoldCount even when no
    // indicator follows.
    QTest::newRow("switch on, all ticked") << true << false << true << true << true << true;
    QTest::newRow("switch off") << false << false << true << true << true << false;
    QTest::newRow("switch off, test button") << false << true << true << true << true << true;
    QTest::newRow("switch on, test button") << true << true << true << true << true << true;
    QTest::newRow("popup only") << true << false << true << false << false << true;
    QTest::newRow("sound only") << true << false << false << true << false << true;
    QTest::newRow("window switch only") << true << false << false << false << true << true;
    QTest::newRow("nothing ticked") << true << false << false << false << false << true;
    QTest::newRow("nothing ticked, test button") << false << true << false << false << false << true;
}

void AlertDispatchTest::indicatorsFollowSwitchAndBoxes()
{
    QFETCH(bool, masterSwitch);
    QFETCH(bool, testButton);
    QFETCH(bool, popupBox);
    QFETCH(bool, soundBox);
    QFETCH(bool, switchBox);
    QFETCH(bool, raised);

    AlertFixture f;
    inside(f.w()).settingsKeeper->alertEnabled = masterSwitch;
    f.tick(popupBox, soundBox, switchBox);

    if (testButton)
        inside(f.w()).ui->TestButton01->click();
    else
        f.w().raiseAlert(false);

    QCOMPARE(inside(f.w()).popup->isVisible(), raised && popupBox);
    QCOMPARE(inside(f.w()).popupTimer.isActive(), raised && popupBox);
    QCOMPARE(f.record.sounds.size(), std::size_t(raised && soundBox ? 1 : 0));
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(raised && switchBox ? 8 : 0));
    QCOMPARE(inside(f.w()).alertHoldCount, raised ? 1 : 0);
    QCOMPARE(f.platform.fullScreenQueries, raised && popupBox ? 1 : 0);
    QVERIFY(f.record.trayMessages.empty());
}

void AlertDispatchTest::indicatorsRunInOrder()
{
    AlertFixture f;
    f.tick(true, true, true);
    f.w().raiseAlert(false);

    // The chime starts after the popup is up and before any key is typed.
    QCOMPARE(f.record.sounds.size(), std::size_t(1));
    QVERIFY(f.record.sounds[0].popupVisible);
    // Each sound entry keeps the state at the moment the sound was asked for. A key count of 0 in
    // the entry and 8 after the alert is what proves the order.
    QCOMPARE(f.record.sounds[0].keyEvents, std::size_t(0));
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(8));
}

void AlertDispatchTest::boxesAreReadAtTheAlert()
{
    AlertFixture f;
    f.tick(false, true, false);
    f.w().raiseAlert(false);
    QCOMPARE(f.record.sounds.size(), std::size_t(1));

    // Unticked without saving: the next alert is silent.
    inside(f.w()).ui->SoundBox->setChecked(false);
    inside(f.w()).ui->WindowSwitchBox->setChecked(true);
    f.w().raiseAlert(false);
    QCOMPARE(f.record.sounds.size(), std::size_t(1));
    QCOMPARE(f.platform.keyEvents.size(), std::size_t(8));
}

void AlertDispatchTest::displayTimeCountsOnceSaved()
{
    AlertFixture f;
    inside(f.w()).ui->PopupTimeSpinBox->setValue(9);
    f.w().raiseAlert(false);
    QCOMPARE(f.popupTimerInterval(), 3000);

    QVERIFY(QMetaObject::invokeMethod(&f.w(), "saveSettings"));
    inside(f.w()).alertHoldCount = 0;
    f.w().raiseAlert(false);
    QCOMPARE(f.popupTimerInterval(), 9000);

    // The other cases start from an empty store again.
    inside(f.w()).settingsKeeper->clear();
    inside(f.w()).settingsKeeper->sync();
}

void AlertDispatchTest::popupEndsWhenTimerExpires()
{
    AlertFixture f;
    f.w().raiseAlert(false);
    QVERIFY(inside(f.w()).popup->isVisible());
    QCOMPARE(f.popupTimerInterval(), 3000);

    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).popupTimer.isActive());
}

void AlertDispatchTest::secondAlertRestartsTimer()
{
    AlertFixture f;
    f.w().raiseAlert(false);
    inside(f.w()).settingsKeeper->popupDisplayTime = 7;
    inside(f.w()).alertHoldCount = 0;
    f.w().raiseAlert(false);

    // One timer, running with the time of the latest alert.
    QVERIFY(inside(f.w()).popup->isVisible());
    QCOMPARE(f.popupTimerInterval(), 7000);
    int popupTimers = 0;
    for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(&f.w()))
        popupTimers += timer.interval == 3000 || timer.interval == 7000;
    QCOMPARE(popupTimers, 1);
}

void AlertDispatchTest::popupClickedAwayLeavesTimerToEnd()
{
    AlertFixture f;
    f.platform.fullScreen = false;
    f.w().raiseAlert(false);
    QTest::mouseClick(inside(f.w()).popup, Qt::LeftButton);
    QVERIFY(!inside(f.w()).popup->isVisible());
    QVERIFY(inside(f.w()).popupTimer.isActive());

    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).popupTimer.isActive());
}

void AlertDispatchTest::sliderPressedDuringAlert()
{
    AlertFixture f;
    f.w().raiseAlert(false);

    // The alert's popup stays as the sample, without its timer.
    emit inside(f.w()).ui->OpacitySlider->sliderPressed();
    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).popupTimer.isActive());

    emit inside(f.w()).ui->OpacitySlider->sliderReleased();
    QVERIFY(!inside(f.w()).popup->isVisible());
}

void AlertDispatchTest::sampleReplacesPopupAfterClickAway()
{
    AlertFixture f;
    f.w().raiseAlert(false);
    QTest::mouseClick(inside(f.w()).popup, Qt::LeftButton);

    // A hidden alert popup leaves its timer running under the sample,
    // and the timer's expiry ends the sample.
    emit inside(f.w()).ui->SizeSlider->sliderPressed();
    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(inside(f.w()).popupTimer.isActive());
    f.expirePopupTimer();
    QVERIFY(!inside(f.w()).popup->isVisible());
    QVERIFY(!inside(f.w()).popupTimer.isActive());
}

void AlertDispatchTest::displayTimeBounds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");

    // The expected interval is seconds times 1000, held between 1000 ms and 86400000 ms, which is
    // 24 hours.
    QTest::newRow("default") << 3 << 3000;
    QTest::newRow("panel maximum") << 120 << 120000;
    QTest::newRow("zero counts as one second") << 0 << 1000;
    QTest::newRow("negative counts as one second") << -5 << 1000;
    QTest::newRow("lowest int") << INT_MIN << 1000;
    // 2147484 * 1000 is 2147484000, just above the largest 32-bit int, 2147483647. A plain int
    // product would overflow before the upper bound could be applied.
    QTest::newRow("product past 32 bits") << 2147484 << 86400000;
    QTest::newRow("highest int") << INT_MAX << 86400000;
}

void AlertDispatchTest::displayTimeBounds()
{
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);

    AlertFixture f;
    inside(f.w()).settingsKeeper->popupDisplayTime = seconds;
    f.w().raiseAlert(false);
    QCOMPARE(f.popupTimerInterval(), milliseconds);

    inside(f.w()).popup->close();
    f.platform.fullScreen = true;
    f.w().raiseAlert(false);
    QCOMPARE(f.record.trayMessages.size(), std::size_t(1));
    QCOMPARE(f.record.trayMessages[0].milliseconds, milliseconds);
    QCOMPARE(f.popupTimerInterval(), milliseconds);
}

void AlertDispatchTest::unrelatedTimerIsNotThePopupTimer()
{
    AlertFixture f;
    f.w().raiseAlert(false);
    QTimerEvent other(inside(f.w()).popupTimer.timerId() + 1000);
    QCoreApplication::sendEvent(&f.w(), &other);
    QVERIFY(inside(f.w()).popup->isVisible());
    QVERIFY(inside(f.w()).popupTimer.isActive());
}

QTEST_MAIN(AlertDispatchTest)
#include "tst_alertdispatch.moc"
