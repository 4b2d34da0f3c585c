// The pause of the alerts: its lengths, the time left as the tool tip says
// it, its end by the clock (a wall clock, so a suspend does not stretch it),
// resuming, and a new pause replacing the running one.

#include <QtTest>

#include "alerts/alertpause.h"

class AlertPauseTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clockMs = 1'000'000; }

    void timedPause_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("halfWay");
        QTest::newRow("15 minutes") << AlertPause::fifteenMinutesMs << "Alerts paused: 15 min left"
                                    << "Alerts paused: 8 min left";
        QTest::newRow("1 hour") << AlertPause::oneHourMs << "Alerts paused: 60 min left"
                                << "Alerts paused: 30 min left";
    }
    void timedPause()
    {
        QFETCH(qint64, length);
        QFETCH(QString, atStart);
        QFETCH(QString, halfWay);
        AlertPause pause(clock());
        QSignalSpy changed(&pause, &AlertPause::changed);
        QVERIFY(!pause.isPaused());
        QCOMPARE(pause.statusText(), QString());

        pause.pauseFor(length);
        QCOMPARE(changed.count(), 1);
        QVERIFY(pause.isPaused());
        QVERIFY(!pause.isUntilResumed());
        QCOMPARE(pause.remainingMs(), length);
        QCOMPARE(pause.statusText(), atStart);

        clockMs += length / 2;
        pause.checkEnd();
        QVERIFY(pause.isPaused());
        QCOMPARE(pause.statusText(), halfWay);
        QCOMPARE(changed.count(), 2); // the text changed
        pause.checkEnd();
        QCOMPARE(changed.count(), 2); // it did not

        clockMs += length / 2 - 1;
        pause.checkEnd();
        QCOMPARE(pause.statusText(), QStringLiteral("Alerts paused: 1 min left"));
        clockMs += 1;
        pause.checkEnd();
        QVERIFY(!pause.isPaused());
        QCOMPARE(pause.remainingMs(), qint64(0));
        QCOMPARE(pause.statusText(), QString());
        QCOMPARE(changed.count(), 4);
    }

    // A suspend of hours: the first check after it ends the pause.
    void endsAcrossASuspend()
    {
        AlertPause pause(clock());
        pause.pauseFor(AlertPause::fifteenMinutesMs);
        clockMs += 3 * AlertPause::oneHourMs;
        pause.checkEnd();
        QVERIFY(!pause.isPaused());
    }

    void untilResumed()
    {
        AlertPause pause(clock());
        QSignalSpy changed(&pause, &AlertPause::changed);
        pause.pauseUntilResumed();
        QVERIFY(pause.isUntilResumed());
        QCOMPARE(pause.remainingMs(), qint64(-1));
        QCOMPARE(pause.statusText(), QStringLiteral("Alerts paused until resumed"));
        clockMs += 24 * AlertPause::oneHourMs;
        pause.checkEnd();
        QVERIFY(pause.isPaused());

        pause.resume();
        QVERIFY(!pause.isPaused());
        QCOMPARE(changed.count(), 2);
        pause.resume(); // nothing to resume: no signal
        QCOMPARE(changed.count(), 2);
    }

    // A new choice from the menu replaces the running pause, both ways.
    void newPauseReplacesOld()
    {
        AlertPause pause(clock());
        pause.pauseFor(AlertPause::oneHourMs);
        pause.pauseUntilResumed();
        clockMs += 2 * AlertPause::oneHourMs;
        pause.checkEnd();
        QVERIFY(pause.isUntilResumed());

        pause.pauseFor(AlertPause::fifteenMinutesMs);
        QCOMPARE(pause.remainingMs(), AlertPause::fifteenMinutesMs);
        clockMs += AlertPause::fifteenMinutesMs;
        pause.checkEnd();
        QVERIFY(!pause.isPaused());
    }

    // The pause checks its end by itself, with the real clock too.
    void endsByItself()
    {
        AlertPause pause;
        pause.pauseFor(200);
        QVERIFY(pause.isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(!pause.isPaused(), 30000);
    }

private:
    std::function<qint64()> clock()
    {
        return [this] { return clockMs; };
    }
    qint64 clockMs = 0;
};

QTEST_GUILESS_MAIN(AlertPauseTest)
#include "tst_alertpause.moc"
