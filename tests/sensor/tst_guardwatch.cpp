// The guard's state from what the poll ticks see, and the tray's picture
// of it: the tool tip's lines and the icon of every state.

#include <QtTest>

#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "app/traystatus.h"
#include "base/constants.h"
#include "sensor/guardwatch.h"

// Lets the state be a column type in the test tables; the macro has to stand at global scope.
Q_DECLARE_METATYPE(GuardState)

namespace {

// One tick: link, sample read, alerts on, time in ms.
struct Tick
{
    LinkState link;
    bool sample;
    bool alerts;
    // Time is passed in as a number, so rows covering seconds run without waiting.
    qint64 ms;
};

const LinkState C = LinkState::Connected;
const LinkState W = LinkState::Waiting;
const LinkState D = LinkState::Detached;

// Ticks every 10 ms from `from` to `to` (exclusive).
QVector<Tick> run(LinkState link, bool sample, bool alerts, qint64 from, qint64 to)
{
    QVector<Tick> ticks;
    // Leaving out the end lets runs be joined with + without repeating a time: 0 to 100 gives ten
    // ticks, 0 to 90, and the next run starts at 100.
    for (qint64 t = from; t < to; t += 10)
        ticks.append({link, sample, alerts, t});
    return ticks;
}

} // namespace

// Tick is not declared as a metatype itself, so the vector is declared explicitly. This has to
// come after Tick is complete and outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Tick>)

class GuardWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void states_data()
    {
        // The state column is the one after the last tick; the other three count the stateChanged,
        // sensorLost and sensorBack signals over the whole run.
        QTest::addColumn<QVector<Tick>>("ticks");
        QTest::addColumn<GuardState>("state");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("back");

        // The first tick already counts as one change, even into Guarding, but is not reported as
        // a sensor coming back.
        QTest::newRow("start guarding: no word") << run(C, true, true, 0, 500) << GuardState::Guarding << 1 << 0 << 0;
        QTest::newRow("start without sensor: no word") << run(W, false, true, 0, 500) << GuardState::NoSensor << 1 << 0 << 0;
        QTest::newRow("alerts off") << run(C, true, false, 0, 100) << GuardState::AlertsOff << 1 << 0 << 0;
        // A sensor that was missing from the start still counts as back when it first connects,
        // though it was never reported lost.
        QTest::newRow("plugged in later") << run(W, false, true, 0, 100) + run(C, true, true, 100, 300)
                                          << GuardState::Guarding << 2 << 0 << 1;
        QTest::newRow("unplugged") << run(C, true, true, 0, 100) + run(D, false, true, 100, 3000)
                                   << GuardState::NoSensor << 2 << 1 << 0;
        QTest::newRow("unplugged and back") << run(C, true, true, 0, 100) + run(D, false, true, 100, 200)
                                                   + run(C, true, true, 200, 300)
                                            << GuardState::Guarding << 3 << 1 << 1;
        // The last sample is at 90 and the last tick at 1090, a gap of exactly 1000 ms, which must
        // still be tolerated.
        QTest::newRow("no report for a second is still guarding")
            << run(C, true, true, 0, 100) + run(C, false, true, 100, 1100) << GuardState::Guarding << 1 << 0 << 0;
        // The silence lasts until 2990, yet sensorLost comes once and not on every tick past the
        // limit.
        QTest::newRow("no sample for over a second is failing, once")
            << run(C, true, true, 0, 100) + run(C, false, true, 100, 3000) << GuardState::SensorFailing << 2 << 1 << 0;
        // The silent run ends at 1190, 1100 ms after the last sample, so the guard must have
        // turned to failing by then. The first new sample brings it back.
        QTest::newRow("failing, then reporting again")
            << run(C, true, true, 0, 100) + run(C, false, true, 100, 1200) + run(C, true, true, 1200, 1300)
            << GuardState::Guarding << 3 << 1 << 1;
        // The state moves on from failing to missing, which is a third change, but the loss was
        // already reported.
        QTest::newRow("failing, then unplugged: lost only once")
            << run(C, true, true, 0, 100) + run(C, false, true, 100, 1200) + run(D, false, true, 1200, 1300)
            << GuardState::NoSensor << 3 << 1 << 0;
        // The connection alone brings the sensor back: no sample has come by the last tick at
        // 2890, 890 ms after it connected.
        QTest::newRow("a fresh connection has its first second")
            << run(W, false, true, 0, 2000) + run(C, false, true, 2000, 2900) << GuardState::Guarding << 2 << 0 << 1;
        // Switching alerts changes the state twice more but says nothing about the sensor, so
        // neither sensor signal fires.
        QTest::newRow("alerts off and on: no word")
            << run(C, true, true, 0, 100) + run(C, true, false, 100, 200) + run(C, true, true, 200, 300)
            << GuardState::Guarding << 3 << 0 << 0;
        QTest::newRow("no sensor wins over alerts off") << run(D, false, false, 0, 100) << GuardState::NoSensor << 1 << 0 << 0;
    }

    void states()
    {
        QFETCH(QVector<Tick>, ticks);
        QFETCH(GuardState, state);
        QFETCH(int, changes);
        QFETCH(int, lost);
        QFETCH(int, back);

        GuardWatch watch;
        // The spies must be attached before the first tick, because that tick's own change is part
        // of the expected count.
        QSignalSpy changed(&watch, &GuardWatch::stateChanged);
        QSignalSpy lostSpy(&watch, &GuardWatch::sensorLost);
        QSignalSpy backSpy(&watch, &GuardWatch::sensorBack);
        for (const Tick &t : ticks)
            watch.observe(t.link, t.sample, t.alerts, t.ms);
        QCOMPARE(watch.state(), state);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(lostSpy.count(), lost);
        QCOMPARE(backSpy.count(), back);
    }

    // A new device after the arrival's settle (which holds the ticks for
    // three seconds) is not taken for a failing one, and its state is told
    // again for the new sensor's name.
    void replacedDevice()
    {
        GuardWatch watch;
        QSignalSpy changed(&watch, &GuardWatch::stateChanged);
        QSignalSpy lost(&watch, &GuardWatch::sensorLost);
        watch.observe(C, true, true, 0);
        // The next tick has no sample and comes 3020 ms after the last one, far over the limit,
        // but only 10 ms after the replacement. The silence must be measured from here.
        watch.deviceReplaced(3010);
        watch.observe(C, false, true, 3020);
        QCOMPARE(watch.state(), GuardState::Guarding);
        // One change is from the first tick; the second is told although the state is still
        // Guarding.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(lost.count(), 0);
        watch.observe(C, true, true, 3030);
        // An ordinary sample afterwards does not repeat the announcement.
        QCOMPARE(changed.count(), 2);
    }

    void toolTip()
    {
        // With no lines the title stands alone, without a trailing newline.
        QCOMPARE(composeToolTip("Talvo Kestrin Control", {}), QString("Talvo Kestrin Control"));
        QCOMPARE(composeToolTip("Talvo Kestrin Control", {"Guarding", "Paused"}),
                 QString("Talvo Kestrin Control\nGuarding\nPaused"));

        QSystemTrayIcon tray;
        TrayStatus status(&tray);
        // Set before the guard's line, yet shown below it: the position in the tool tip does not
        // follow the order of the calls.
        status.setLine(30, "third");
        status.showGuardState(GuardState::Guarding, "Talvo, Kestrin, serial 0001");
        QCOMPARE(tray.toolTip(), QString("Talvo Kestrin Control\nGuarding: Talvo, Kestrin, serial 0001\nthird"));
        status.showGuardState(GuardState::NoSensor, QString());
        QCOMPARE(tray.toolTip(), QString("Talvo Kestrin Control\nNo sensor\nthird"));
        // An empty text removes the line altogether instead of leaving a blank one.
        status.setLine(30, QString());
        status.showGuardState(GuardState::SensorFailing, "Talvo, Kestrin, serial 0001");
        QCOMPARE(tray.toolTip(), QString("Talvo Kestrin Control\nSensor failing: Talvo, Kestrin, serial 0001"));
        // Separately built icons have different cache keys, so this passes only if iconFor() hands
        // out the same shared icon on each call.
        QCOMPARE(tray.icon().cacheKey(), TrayStatus::iconFor(GuardState::SensorFailing).cacheKey());
    }

    // A pause shows its own icon while a sensor reports; a missing or
    // failing sensor keeps its icon through a pause. The tool tip's first
    // line under the title is what the icon shows.
    void pausedIcon()
    {
        QSystemTrayIcon tray;
        TrayStatus status(&tray);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::yellow);
        const QIcon paused(pixmap);
        const struct { GuardState state; bool showsPause; } rows[] = {
            {GuardState::Guarding, true}, {GuardState::AlertsOff, true},
            {GuardState::NoSensor, false}, {GuardState::SensorFailing, false}};
        const QString pauseLine = "Alerts paused: 14 min left";
        // Section 0 is the title, so section 1 is the line right below it.
        auto firstLine = [&tray] { return tray.toolTip().section('\n', 1, 1); };
        // All rows share one tray and one status, so each row ends by taking back its pause and
        // its last-alert line.
        for (const auto &row : rows) {
            status.showGuardState(row.state, "Talvo, Kestrin, serial 0001");
            status.setLine(TrayStatus::LastAlertLine, "Last alert: today 09:12");
            status.showPaused(true, paused);
            status.setLine(TrayStatus::PauseLine, pauseLine);
            // Comparing the two booleans checks both directions: the pause icon must appear where
            // expected and must not appear elsewhere.
            QCOMPARE(tray.icon().cacheKey() == paused.cacheKey(), row.showsPause);
            QCOMPARE(firstLine() == pauseLine, row.showsPause);
            // Three line breaks mean four lines: the title, the guard state, the pause and the
            // last alert, whatever their order.
            QCOMPARE(tray.toolTip().count('\n'), 3);
            // The sensor coming back or going away while paused reorders.
            status.showGuardState(row.showsPause ? GuardState::NoSensor : GuardState::Guarding, QString());
            // The state was just switched to the other kind, so the expectation flips: in the
            // Guarding row the sensor is now missing, and the pause line must give up first place.
            QCOMPARE(firstLine() == pauseLine, !row.showsPause);
            // Restored with an empty sensor name, which leaves the bare state name as the line
            // compared after the pause ends.
            status.showGuardState(row.state, QString());
            status.showPaused(false, paused);
            status.setLine(TrayStatus::PauseLine, QString());
            QCOMPARE(tray.icon().cacheKey(), TrayStatus::iconFor(row.state).cacheKey());
            QCOMPARE(firstLine(), guardStateName(row.state));
            status.setLine(TrayStatus::LastAlertLine, QString());
        }
    }

    // Every state but guarding has an icon of its own, told apart by grey
    // and red.
    void icons()
    {
        // The order matters: the colour checks below pick the images by their index in this list.
        const QList<GuardState> states{GuardState::Guarding, GuardState::AlertsOff, GuardState::NoSensor,
                                       GuardState::SensorFailing};
        QList<QImage> images;
        const QString artifacts = QString::fromLocal8Bit(qgetenv("KESTRIN_BINARY_DIR")) + "/artifacts";
        QDir().mkpath(artifacts);
        for (GuardState state : states) {
            images << TrayStatus::iconFor(state).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
            // Spaces become hyphens, as in tray-icon-no-sensor.png. The result of saving is not
            // checked, so the pictures are for looking at and do not decide the test.
            images.last().save(artifacts + "/tray-icon-" + guardStateName(state).toLower().replace(' ', '-') + ".png");
        }
        // Compared pixel by pixel, since two icons built separately would not share a cache key.
        QCOMPARE(TrayStatus::iconFor(GuardState::Guarding).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32),
                 QIcon(appIconPath).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32));
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i] != images[j], qPrintable(QString("icons %1 and %2 differ").arg(i).arg(j)));

        // Counts the nearly opaque pixels that satisfy the predicate; faint ones at the edges are
        // skipped because their colour says little.
        const auto count = [](const QImage &image, auto predicate) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.alpha() > 200 && predicate(c);
                }
            return n;
        };
        const auto red = [](const QColor &c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
        // Colour is the spread between the strongest and weakest channel: a pure grey gives 0,
        // while (200, 60, 60) gives 140. Whatever passes as red above also passes here, its spread
        // being at least 181 - 79 = 102.
        const auto coloured = [](const QColor &c) { return qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue())) > 40; };
        QCOMPARE(count(images[1], coloured), 0);        // alerts off: all grey
        QVERIFY(count(images[2], red) > 50);            // no sensor: struck out in red
        // Nothing but the red stroke (and its blended edge) has colour.
        QCOMPARE(count(images[2], [&](const QColor &c) { return coloured(c) && (c.red() <= c.green() || c.red() <= c.blue()); }), 0);
        QVERIFY(count(images[3], red) > 50);            // failing: a red mark
        // Since each red pixel is also coloured, a strictly larger count proves that some colour
        // other than the mark's red remains.
        QVERIFY(count(images[3], coloured) > count(images[3], red)); // on the coloured eye
    }
};

QTEST_MAIN(GuardWatchTest)
#include "tst_guardwatch.moc"
