// The alert history file: what a later run and --history read back, its
// bounds in age and count, damaged files, an unwritable folder, and the
// texts of the "Recent alerts" menu.

#include <QtTest>

#include "alerts/alerthistory.h"

namespace {

// A fixed moment handed to load and recent in place of the system clock, so the ages of entries do
// not depend on the day of the run. The 120 ms check that milliseconds survive the file.
const QDateTime now(QDate(2026, 12, 18), QTime(14, 3, 5, 120), Qt::UTC);

// With the defaults this gives a popup-only alert, written to the file as popup=1 sound=0
// switch=0.
PastAlert alertAt(const QDateTime &time, bool popup = true, bool sound = false, bool windowSwitch = false)
{
    PastAlert record;
    record.time = time;
    record.popup = popup;
    record.sound = sound;
    record.windowSwitch = windowSwitch;
    return record;
}

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, and old content is replaced. A failed check in here returns from
// this helper only; the calling test is marked as failed but runs on.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The first line of a history file. The "no header" row shows that a file without it is refused,
// even if its entries are well formed.
const QByteArray header = "# kestrin-control alert history 1\n";

} // namespace

Q_DECLARE_METATYPE(PastAlert)

class AlertHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Only the path is set: the folders
    // state/kestrin-control are not made, so the first append has to create them.
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("state/kestrin-control/alerts.log"));
    }
    // The temporary folder lasts as long as the test object, so it is emptied and made again after
    // each row. Otherwise a file left by one row would be loaded by the next.
    void cleanup()
    {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void appendsReadBackInALaterRun()
    {
        const QVector<PastAlert> alerts = {
            alertAt(now.addSecs(-7200), true, false, false),
            alertAt(now.addSecs(-60), false, true, true),
            alertAt(now, true, true, false),
        };
        {
            // The inner block ends this history before the second one loads, so what is read back
            // later can only have come from the file.
            AlertHistory history(path);
            QVERIFY(history.load(now));
            for (const PastAlert &a : alerts)
                QVERIFY(history.append(a));
            // recent gives the newest entry first, the reverse of the order in which they were
            // appended and stand in the file.
            QCOMPARE(history.recent(10, now), (QVector<PastAlert>{alerts[2], alerts[1], alerts[0]}));
        }
        // The folder was made, and the file is the documented text.
        QCOMPARE(readAll(path),
                 header + "2026-12-18T12:03:05.120Z popup=1 sound=0 switch=0\n"
                          "2026-12-18T14:02:05.120Z popup=0 sound=1 switch=1\n"
                          "2026-12-18T14:03:05.120Z popup=1 sound=1 switch=0\n");

        AlertHistory later(path);
        QVERIFY(later.load(now));
        // The limit counts from the newest end: of three entries, 2 keeps 14:03 and 14:02 and
        // leaves out 12:03.
        QCOMPARE(later.recent(2, now), (QVector<PastAlert>{alerts[2], alerts[1]}));
        QVERIFY(!QFile::exists(later.damagedPath()));
    }

    // Seven days are kept: older entries go from memory and from the file.
    void oldEntriesAreDropped()
    {
        const PastAlert eightDays = alertAt(now.addDays(-8));
        const PastAlert sixDays = alertAt(now.addDays(-6));
        const PastAlert today = alertAt(now.addSecs(-5));
        {
            AlertHistory history(path);
            // The clock given here stands before all three entries, so none of them is old yet.
            // The second load, at now, puts the first entry eight days back, past the limit.
            QVERIFY(history.load(now.addDays(-9)));
            for (const PastAlert &a : {eightDays, sixDays, today})
                QVERIFY(history.append(a));
        }
        AlertHistory history(path);
        QVERIFY(history.load(now));
        // The age is judged by the time passed to recent, not only at load. Asked again below for
        // two days later, the six-day entry has become eight days old and drops out, while today's
        // stays.
        QCOMPARE(history.recent(10, now), (QVector<PastAlert>{today, sixDays}));
        QCOMPARE(readAll(path).count('\n'), 3); // header and two entries

        // In a long run, entries age out of the menu as well.
        QCOMPARE(history.recent(10, now.addDays(2)), QVector<PastAlert>{today});
    }

    // However busy the room, the file stays small: past the bound the
    // oldest quarter goes in one rewrite.
    void countIsBounded()
    {
        AlertHistory history(path);
        QVERIFY(history.load(now));
        const QDateTime first = now.addDays(-1);
        // The loop includes maxEntries itself, so one entry more than the bound is appended and
        // the last append triggers the cut. With a bound of 1000, 1001 entries would go in and the
        // newest 750 would stay.
        for (int i = 0; i <= AlertHistory::maxEntries; ++i)
            QVERIFY(history.append(alertAt(first.addSecs(i * 10))));
        const QByteArray content = readAll(path);
        QCOMPARE(content.count('\n'), 1 + AlertHistory::maxEntries * 3 / 4);
        QVERIFY(content.size() < AlertHistory::maxFileBytes / 2);

        AlertHistory later(path);
        QVERIFY(later.load(now));
        // Asking for twice the bound makes sure that the limit passed to recent cannot hide
        // entries that should have gone.
        const QVector<PastAlert> kept = later.recent(AlertHistory::maxEntries * 2, now);
        QCOMPARE(kept.size(), AlertHistory::maxEntries * 3 / 4);
        // The first entry returned is the last one appended, i = maxEntries at ten seconds a step,
        // which shows that the cut came off the old end.
        QCOMPARE(kept.first().time, first.addSecs(AlertHistory::maxEntries * 10));
    }

    // Each row is a file that load must refuse as a whole. One bad line is enough: the good entry
    // before a torn or empty line is not kept in the list either.
    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = "2026-12-18T14:03:05.120Z popup=1 sound=0 switch=0\n";
        QTest::newRow("torn last line") << header + good + "2026-12-18T14:04:05.120Z popup=1 so";
        QTest::newRow("no header") << good;
        QTest::newRow("other program's file") << QByteArray("[General]\nalertEnabled=true\n");
        // The length is given because the data starts with a zero byte; without it the QByteArray
        // would end there and be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\x13\n\x7f", 5);
        QTest::newRow("flag not 0 or 1") << header + "2026-12-18T14:03:05.120Z popup=2 sound=0 switch=0\n";
        QTest::newRow("no time") << header + "yesterday popup=1 sound=0 switch=0\n";
        QTest::newRow("local time") << header + "2026-12-18T14:03:05.120 popup=1 sound=0 switch=0\n";
        QTest::newRow("extra field") << header + "2026-12-18T14:03:05.120Z popup=1 sound=0 switch=0 x\n";
        QTest::newRow("empty line") << header + good + "\n";
        // Each line is well formed, so the size alone is at fault. An entry is 50 bytes and the
        // division rounds down, so one more copy always passes the limit: a limit of 1000 would
        // give 21 copies, 1050 bytes.
        QTest::newRow("far too big") << header + good.repeated(int(AlertHistory::maxFileBytes / good.size()) + 1);
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        // init leaves the folder unmade and writeAll cannot create it.
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, content);
        // A file set aside before makes room for this one.
        writeAll(path + QStringLiteral(".damaged"), "older damage");

        AlertHistory history(path);
        // A false result reports the damage, but the history stays usable: it is empty, the file
        // has moved to damagedPath with its bytes unchanged, and append works below.
        QVERIFY(!history.load(now));
        QVERIFY(history.recent(10, now).isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readAll(history.damagedPath()), content);

        // A fresh file is started with the next alert.
        const PastAlert next = alertAt(now);
        QVERIFY(history.append(next));
        AlertHistory later(path);
        QVERIFY(later.load(now));
        QCOMPARE(later.recent(10, now), QVector<PastAlert>{next});
    }

    // Where the file cannot be written the alert still counts for this run.
    void unwritableFolder()
    {
        // A plain file takes the name of the folder, so the path below it cannot be created.
        // Unlike removed write permission, this also holds when the tests run as root.
        const QString blocker = dir.filePath(QStringLiteral("state"));
        writeAll(blocker, "a file where the folder should be");
        AlertHistory history(path);
        // A file that does not exist is not damage, so load succeeds with an empty list; the
        // trouble first shows in the result of append.
        QVERIFY(history.load(now));
        QVERIFY(!history.append(alertAt(now)));
        QCOMPARE(history.recent(10, now).size(), 1);
    }

    void stateFolder_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_STATE_HOME") << QByteArray("/srv/state") << QStringLiteral("/srv/state/kestrin-control/alerts.log");
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + QStringLiteral("/.local/state/kestrin-control/alerts.log");
        // A relative value gives the same path as no value, so the history never depends on the
        // folder the program was started in.
        QTest::newRow("relative: ignored") << QByteArray("state") << QDir::homePath() + QStringLiteral("/.local/state/kestrin-control/alerts.log");
    }
    void stateFolder()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", stateHome);
        const QString got = AlertHistory::defaultFilePath();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed variable to the following cases.
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(got, expected);
    }

    void recentText_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        const QDateTime afternoon(QDate(2026, 12, 18), QTime(16, 30), Qt::LocalTime);
        // The seconds are cut, not rounded: 14:03:59 reads 14:03.
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 18), QTime(14, 3, 59), Qt::LocalTime) << afternoon << "Today 14:03";
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 18), QTime(0, 1), Qt::LocalTime) << afternoon << "Today 00:01";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 17), QTime(9, 12), Qt::LocalTime) << afternoon << "Yesterday 09:12";
        // "Yesterday" goes by the calendar date, not by 24 hours: 23:59 is only 16 hours and 31
        // minutes before 16:30 but lies on the day before.
        QTest::newRow("yesterday late") << QDateTime(QDate(2026, 12, 17), QTime(23, 59), Qt::LocalTime) << afternoon << "Yesterday 23:59";
        QTest::newRow("earlier") << QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::LocalTime) << afternoon << "Mon 14 Dec 08:30";
        QTest::newRow("across a new year") << QDateTime(QDate(2026, 12, 31), QTime(22, 0), Qt::LocalTime)
                                           << QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::LocalTime) << "Yesterday 22:00";
        // Stored in UTC, shown in local time.
        const QDateTime local(QDate(2026, 12, 18), QTime(14, 3), Qt::LocalTime);
        // The time goes in as UTC and must come out as the local 14:03, in whatever zone the test
        // runs.
        QTest::newRow("from UTC") << local.toUTC() << afternoon << "Today 14:03";
    }
    void recentText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        QCOMPARE(recentAlertText(when, at), expected);
    }

    void report()
    {
        AlertHistory history(path);
        QVERIFY(history.load(now));
        QCOMPARE(alertHistoryReport(history, now), QStringLiteral("No alerts in the last 7 days.\n"));

        // The report uses local days and times, so the entries are placed relative to the local
        // time. Going back one day keeps the clock time, which is why the "Yesterday" line expects
        // the same HH:mm as now.
        const QDateTime local = now.toLocalTime();
        QVERIFY(history.append(alertAt(local.addDays(-1).toUTC(), false, false, false)));
        QVERIFY(history.append(alertAt(local.addSecs(-60).toUTC(), true, true, true)));
        const QString expected = QStringLiteral("Today %1  popup, sound, switch\nYesterday %2  nothing ticked\n")
                                     .arg(local.addSecs(-60).toString(QStringLiteral("HH:mm")),
                                          local.toString(QStringLiteral("HH:mm")));
        // In the first minute after local midnight, sixty seconds earlier is already the day
        // before, and the "Today" line would not hold.
        if (local.time() >= QTime(0, 1))
            QCOMPARE(alertHistoryReport(history, now), expected);
    }

private:
    QTemporaryDir dir;
    QString path;
};

// No test here needs a window, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(AlertHistoryTest)
#include "tst_alerthistory.moc"
