// The alert history file: what a later run and --history read back, its
// bounds in age and count, damaged files and whatever else is found at its
// place, an unwritable folder, a clock set back, and the texts of the
// "Recent alerts" menu.

#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QByteArray header = "# kestrin-control alert history 1\n";
const QByteArray good = "2026-12-18T14:03:05.120Z popup=1 sound=0 switch=0\n";
const QByteArray good2 = "2026-12-18T14:04:05.120Z popup=0 sound=1 switch=0\n";

// Loads the history on a thread of its own, so that a load that blocks (on
// a FIFO) fails the test instead of hanging it: the FIFO's writing end is
// opened then, which lets the blocked open return.
bool loadWithin(AlertHistory &history, AlertHistory::LoadMode mode, bool *result)
{
    std::atomic<bool> done{false};
    std::thread loader([&] {
        *result = history.load(now, mode);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 30000)
        QThread::msleep(10);
    const bool inTime = done;
    if (!inTime) {
        const int fd = ::open(QFile::encodeName(history.filePath()).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    loader.join();
    return inTime;
}

// What is at a path, without following a link: 'f' a regular file, 'p' a
// FIFO, 'l' a link, 'd' a folder, '-' nothing.
char kindAt(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return '-';
    return S_ISREG(info.st_mode) ? 'f' : S_ISFIFO(info.st_mode) ? 'p' : S_ISLNK(info.st_mode) ? 'l' : S_ISDIR(info.st_mode) ? 'd' : '?';
}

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
            AlertHistory history(path);
            QVERIFY(history.load(now));
            for (const PastAlert &a : alerts)
                QVERIFY(history.append(a));
            QCOMPARE(history.recent(10, now), (QVector<PastAlert>{alerts[2], alerts[1], alerts[0]}));
        }
        // The folder was made, and the file is the documented text.
        QCOMPARE(readAll(path),
                 header + "2026-12-18T12:03:05.120Z popup=1 sound=0 switch=0\n"
                          "2026-12-18T14:02:05.120Z popup=0 sound=1 switch=1\n"
                          "2026-12-18T14:03:05.120Z popup=1 sound=1 switch=0\n");

        AlertHistory later(path);
        QVERIFY(later.load(now));
        QCOMPARE(later.recent(2, now), (QVector<PastAlert>{alerts[2], alerts[1]}));
        QVERIFY(later.asidePath().isEmpty());
        QCOMPARE(kindAt(path + QStringLiteral(".damaged")), '-');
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

    // What is not a history of ours is moved aside unread, as it is (a
    // FIFO unopened), next to an earlier copy that stays; a fresh file is
    // started with the next alert. --history reads none of it and leaves it.
    void notOursIsSetAside_data()
    {
        QTest::addColumn<char>("kind"); // 'f' a file of the content, 'p' a FIFO, 'l' a link to it, 'd' a folder
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no header") << 'f' << good;
        QTest::newRow("torn header") << 'f' << QByteArray("# kestrin-contr");
        QTest::newRow("other program's file") << 'f' << QByteArray("[General]\nalertEnabled=true\n");
        QTest::newRow("binary") << 'f' << QByteArray("\x00\xff\x13\n\x7f", 5);
        QTest::newRow("far too big") << 'f' << header + good.repeated(int(AlertHistory::maxFileBytes / good.size()) + 1);
        QTest::newRow("FIFO") << 'p' << QByteArray();
        QTest::newRow("link to a history") << 'l' << header + good;
        QTest::newRow("dangling link") << 'l' << QByteArray();
        QTest::newRow("folder") << 'd' << QByteArray();
    }
    void notOursIsSetAside()
    {
        QFETCH(char, kind);
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(path).path());
        const QString target = dir.filePath(QStringLiteral("elsewhere.log"));
        switch (kind) {
        case 'f': writeAll(path, content); break;
        case 'p': QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        case 'l':
            if (!content.isEmpty())
                writeAll(target, content);
            QVERIFY(QFile::link(target, path));
            break;
        case 'd': QVERIFY(QDir().mkpath(path)); break;
        }
        writeAll(path + QStringLiteral(".damaged"), "older damage");

        for (const AlertHistory::LoadMode mode : {AlertHistory::ReadOnly, AlertHistory::Tidy}) {
            AlertHistory history(path);
            bool loaded = true;
            QVERIFY2(loadWithin(history, mode, &loaded), "the load blocked");
            QVERIFY(!loaded);
            QCOMPARE(history.damage(), AlertHistory::Damage::Unreadable);
            QVERIFY(history.recent(10, now).isEmpty());
            if (mode == AlertHistory::ReadOnly) {
                QCOMPARE(kindAt(path), kind);
                QVERIFY(history.asidePath().isEmpty());
                continue;
            }
            QCOMPARE(kindAt(path), '-');
            QCOMPARE(history.asidePath(), path + QStringLiteral(".damaged.2"));
            QCOMPARE(kindAt(history.asidePath()), kind);
            if (kind == 'f')
                QCOMPARE(readAll(history.asidePath()), content);
            QCOMPARE(readAll(path + QStringLiteral(".damaged")), QByteArray("older damage"));

            // A fresh file is started with the next alert, where the link
            // was: its target is left as it was.
            const PastAlert next = alertAt(now);
            QVERIFY(history.append(next));
            QCOMPARE(kindAt(path), 'f');
            QCOMPARE(readAll(target), kind == 'l' ? content : QByteArray());
            AlertHistory later(path);
            QVERIFY(later.load(now));
            QCOMPARE(later.recent(10, now), QVector<PastAlert>{next});
        }
    }

    // What is not ours and cannot be set aside (every name aside taken)
    // is neither appended to nor replaced, however many alerts come; once
    // it can be moved, the next alert starts a fresh file.
    void notOursStaysUntouched()
    {
        QDir().mkpath(QFileInfo(path).path());
        const QByteArray foreign = "[General]\nalertEnabled=true\n";
        writeAll(path, foreign);
        QStringList taken{path + QStringLiteral(".damaged")};
        for (int n = 2; n <= 100; ++n)
            taken << path + QStringLiteral(".damaged.%1").arg(n);
        for (const QString &name : taken)
            writeAll(name, "older damage");

        AlertHistory history(path);
        QVERIFY(!history.load(now));
        QVERIFY(history.asidePath().isEmpty());
        for (int i = 0; i <= AlertHistory::maxEntries; ++i)
            QVERIFY(!history.append(alertAt(now.addSecs(i))));
        QVERIFY(!history.writeError().isEmpty());
        QCOMPARE(readAll(path), foreign);
        QCOMPARE(history.recent(1, now.addSecs(AlertHistory::maxEntries)).size(), 1);

        QVERIFY(QFile::remove(taken.last()));
        QVERIFY(history.append(alertAt(now)));
        QCOMPARE(readAll(taken.last()), foreign);
        AlertHistory later(path);
        QVERIFY(later.load(now));
    }

    // Lines that do not read back are skipped, the others kept. At the
    // start the file is copied aside as it is, beside an earlier copy,
    // and rewritten with the good lines; --history leaves it unchanged.
    void badLinesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("kept"); // the lines read back, oldest first
        QTest::addColumn<int>("skipped");
        const QByteArray third = "2026-12-18T14:05:05.120Z popup=1 sound=0 switch=1\n";
        QTest::newRow("torn last line") << header + good + good2 + "2027-01-02T0" << good + good2 << 1;
        QTest::newRow("appended onto a torn line") << header + good + "2027-01-02T0" + good2 + third << good + third << 1;
        QTest::newRow("flag not 0 or 1") << header + good + "2026-12-18T14:03:06.120Z popup=2 sound=0 switch=0\n" + good2
                                         << good + good2 << 1;
        QTest::newRow("no time") << header + "yesterday popup=1 sound=0 switch=0\n" + good + good2 << good + good2 << 1;
        QTest::newRow("local time") << header + good + "2026-12-18T14:03:06.120 popup=1 sound=0 switch=0\n" + good2
                                    << good + good2 << 1;
        QTest::newRow("extra field") << header + good + good2 + third.chopped(1) + " x\n" << good + good2 << 1;
        QTest::newRow("empty lines") << header + good + "\n\n" + good2 << good + good2 << 2;
        QTest::newRow("out of order") << header + third + good + good2 + "garbage\n" << good + good2 + third << 1;
        QTest::newRow("newline lost") << header + good + good2.chopped(1) << good + good2 << 0;
    }
    void badLinesAreSkipped()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, kept);
        QFETCH(int, skipped);
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, content);
        writeAll(path + QStringLiteral(".damaged"), "older damage");
        const QDateTime later = now.addSecs(120);
        const int keptCount = kept.count('\n');

        AlertHistory readOnly(path);
        QCOMPARE(readOnly.load(now, AlertHistory::ReadOnly), skipped == 0);
        QCOMPARE(readOnly.skippedLines(), skipped);
        const QVector<PastAlert> shown = readOnly.recent(10, later);
        QCOMPARE(shown.size(), keptCount);
        QCOMPARE(shown.last(), alertAt(now));
        QCOMPARE(readAll(path), content);

        AlertHistory history(path);
        QCOMPARE(history.load(now), skipped == 0);
        QCOMPARE(history.recent(10, later), shown);
        if (skipped == 0) {
            QVERIFY(history.asidePath().isEmpty());
            QCOMPARE(readAll(path), content);
        } else {
            QCOMPARE(history.damage(), AlertHistory::Damage::LinesSkipped);
            QCOMPARE(history.asidePath(), path + QStringLiteral(".damaged.2"));
            QCOMPARE(readAll(history.asidePath()), content);
            QCOMPARE(readAll(path), header + kept);
        }
        QCOMPARE(readAll(path + QStringLiteral(".damaged")), QByteArray("older damage"));

        // The next alert goes on a line of its own, and all read back.
        QVERIFY(history.append(alertAt(now.addSecs(180))));
        AlertHistory again(path);
        QVERIFY(again.load(now));
        QCOMPARE(again.recent(10, now.addSecs(180)).size(), keptCount + 1);
    }

    // An append that failed half way (a full disk) leaves a torn line; the
    // next alert of the same run starts a fresh line, so only the torn one
    // is lost.
    void appendAfterATornLine()
    {
        AlertHistory history(path);
        QVERIFY(history.load(now));
        QVERIFY(history.append(alertAt(now)));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
            file.write("2026-12-18T14:0");
        }
        const PastAlert next = alertAt(now.addSecs(5), false, true, true);
        QVERIFY(history.append(next));
        QCOMPARE(readAll(path), header + good + "2026-12-18T14:0\n" + "2026-12-18T14:03:10.120Z popup=0 sound=1 switch=1\n");
        AlertHistory later(path);
        QVERIFY(!later.load(now, AlertHistory::ReadOnly));
        QCOMPARE(later.recent(10, now.addSecs(5)), (QVector<PastAlert>{next, alertAt(now)}));
    }

    // Something that is not a regular file takes the name during the run:
    // nothing is written to it or through it, and the append says so.
    void appendRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<char>("kind");
        QTest::newRow("FIFO") << 'p';
        QTest::newRow("dangling link") << 'l';
    }
    void appendRefusesWhatIsNotAFile()
    {
        QFETCH(char, kind);
        AlertHistory history(path);
        QVERIFY(history.load(now));
        QDir().mkpath(QFileInfo(path).path());
        const QString target = dir.filePath(QStringLiteral("elsewhere.log"));
        if (kind == 'p')
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, path));
        QVERIFY(!history.append(alertAt(now)));
        QVERIFY(!history.writeError().isEmpty());
        QCOMPARE(kindAt(path), kind);
        QCOMPARE(kindAt(target), '-');
        QCOMPARE(history.recent(10, now).size(), 1);
    }

    // A clock set back (or forward again) by more than the days kept:
    // the menu's view is by time, not by the order the alerts came in, and
    // it is the view that a later run and --history give.
    void clockSetBack_data()
    {
        QTest::addColumn<QVector<int>>("appendedHours"); // hours from now, in the order appended
        QTest::addColumn<int>("atHours");                // the clock when the menu is read
        QTest::addColumn<QVector<int>>("shownHours");    // newest first
        QTest::newRow("set back 8 days, then right again") << QVector<int>{-2, -1, -8 * 24} << 0 << QVector<int>{-1, -2};
        QTest::newRow("still set back") << QVector<int>{-2, -1, -8 * 24} << -8 * 24 + 1 << QVector<int>{-1, -2, -8 * 24};
        QTest::newRow("set forward 8 days, then right again") << QVector<int>{-3, 8 * 24, -1} << 0 << QVector<int>{8 * 24, -1, -3};
        QTest::newRow("set back 2 hours") << QVector<int>{-1, -3, -2} << 0 << QVector<int>{-1, -2, -3};
    }
    void clockSetBack()
    {
        QFETCH(QVector<int>, appendedHours);
        QFETCH(int, atHours);
        QFETCH(QVector<int>, shownHours);
        AlertHistory history(path);
        QVERIFY(history.load(now.addDays(-9)));
        for (int h : appendedHours)
            QVERIFY(history.append(alertAt(now.addSecs(h * 3600))));
        const QDateTime at = now.addSecs(atHours * 3600);
        QVector<PastAlert> shown;
        for (int h : shownHours)
            shown << alertAt(now.addSecs(h * 3600));
        QCOMPARE(history.recent(10, at), shown);
        QCOMPARE(history.recent(1, at), shown.mid(0, 1));

        AlertHistory later(path);
        QVERIFY(later.load(at, AlertHistory::ReadOnly));
        QCOMPARE(later.recent(10, at), shown);
        QCOMPARE(alertHistoryReport(later, at), alertHistoryReport(history, at));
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
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 18), QTime(14, 3, 59), Qt::LocalTime) << afternoon << "Today 14:03:59";
        QTest::newRow("same minute, next second") << QDateTime(QDate(2026, 12, 18), QTime(14, 3, 58, 999), Qt::LocalTime) << afternoon << "Today 14:03:58";
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 18), QTime(0, 1), Qt::LocalTime) << afternoon << "Today 00:01:00";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 17), QTime(9, 12, 40), Qt::LocalTime) << afternoon << "Yesterday 09:12:40";
        QTest::newRow("yesterday late") << QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59), Qt::LocalTime) << afternoon << "Yesterday 23:59:59";
        QTest::newRow("earlier") << QDateTime(QDate(2026, 12, 14), QTime(8, 30, 7), Qt::LocalTime) << afternoon << "Mon 14 Dec 08:30:07";
        QTest::newRow("across a new year") << QDateTime(QDate(2026, 12, 31), QTime(22, 0), Qt::LocalTime)
                                           << QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::LocalTime) << "Yesterday 22:00:00";
        // Stored in UTC, shown in local time.
        const QDateTime local(QDate(2026, 12, 18), QTime(14, 3, 5), Qt::LocalTime);
        QTest::newRow("from UTC") << local.toUTC() << afternoon << "Today 14:03:05";
    }
    void recentText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        QCOMPARE(recentAlertText(when, at), expected);
    }

    // Each entry says in its own text when, to the second, and what went
    // out: menus drawn by the panel over D-Bus show no tool tips.
    void pastAlertTexts_data()
    {
        QTest::addColumn<PastAlert>("record");
        QTest::addColumn<QString>("expected");
        const QDateTime morning(QDate(2026, 12, 18), QTime(6, 46, 12), Qt::LocalTime);
        QTest::newRow("popup and sound") << alertAt(morning.toUTC(), true, true, false) << "Today 06:46:12 popup, sound";
        QTest::newRow("all three") << alertAt(morning.addDays(-1).toUTC(), true, true, true) << "Yesterday 06:46:12 popup, sound, switch";
        QTest::newRow("nothing ticked") << alertAt(morning.addSecs(1).toUTC(), false, false, false) << "Today 06:46:13 nothing ticked";
    }
    void pastAlertTexts()
    {
        QFETCH(PastAlert, record);
        QFETCH(QString, expected);
        QCOMPARE(pastAlertText(record, QDateTime(QDate(2026, 12, 18), QTime(16, 30), Qt::LocalTime)), expected);
    }

    void report()
    {
        AlertHistory history(path);
        QVERIFY(history.load(now));
        QCOMPARE(alertHistoryReport(history, now), QStringLiteral("No alerts in the last 7 days.\n"));

        const QDateTime local = now.toLocalTime();
        QVERIFY(history.append(alertAt(local.addDays(-1).toUTC(), false, false, false)));
        QVERIFY(history.append(alertAt(local.addSecs(-60).toUTC(), true, true, true)));
        const QString expected = QStringLiteral("Today %1 popup, sound, switch\nYesterday %2 nothing ticked\n")
                                     .arg(local.addSecs(-60).toString(QStringLiteral("HH:mm:ss")),
                                          local.toString(QStringLiteral("HH:mm:ss")));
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
