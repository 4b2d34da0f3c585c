// The tuning commands of kestrin-trace: sweep, suggest and plot.

#include <QtTest>

#include <QImage>

#include "tracerun.h"

namespace {

// A room: quiet, three walks past (marked), and between them a smaller
// disturbance; the values stay on the sensor's 0..1023 scale.
QByteArray markedRoom()
{
    // At 100 ticks a second the marks fall near ticks 300, 1360 and 2420, the disturbances near
    // 980 and 2040. A mark claims alerts from 100 ticks before it to 300 after, so the first
    // mark's window ends near 600, the second runs from 1260 to 1660 and the third starts near
    // 2320. Both disturbances lie outside them all. The walks swing about 180 to 210 from the
    // resting 511, the disturbances only 49 and 41, which leaves room for a setting between the
    // two. Keep both gaps when editing the numbers.
    return script("300*511 #mark 20*600 40*700 20*600 600*511 80*560 300*515 #mark:second "
                  "20*420 40*330 20*420 600*509 80*470 300*511 #mark 20*610 40*720 400*511");
}

// The disturbance away from the marks is larger than what the mark saw.
QByteArray hopelessRoom()
{
    // The marked walk reaches 600, 89 above rest. The later burst reaches 800, 289 above rest, and
    // starts 1240 ticks after the mark, far past the 300 that still count as a hit. A setting low
    // enough for the walk therefore also fires on the burst.
    return script("300*511 #mark 40*600 1200*511 40*800 300*511");
}

// One row of the sweep's CSV. The members stand in the order of its first six columns, because
// sweepCsv fills them by position.
struct Pair
{
    // Both settings are integers in the CSV and go back to replay as decimal text.
    int sensitivity = 0, trigLevel = 0;
    long alerts = 0, hits = 0, falseAlarms = 0;
    // Kept as text so that the printed form is compared too; empty when the pair raised no alert.
    QString firstAlert;
};

// Reads the rows in the order they were printed. Starting at 1 steps over the header, and the
// field count drops the empty piece that split leaves after the last newline. A malformed row is
// dropped as well, so callers check the number of pairs. The seventh column, headroom, is not
// kept.
QList<Pair> sweepCsv(const QByteArray &out)
{
    QList<Pair> pairs;
    const QList<QByteArray> lines = out.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = QString::fromLatin1(lines[i]).split(QLatin1Char(','));
        if (f.size() != 7)
            continue;
        pairs << Pair{f[0].toInt(), f[1].toInt(), f[2].toLong(), f[3].toLong(), f[4].toLong(), f[5]};
    }
    return pairs;
}

// The ticks of the alerts and the marks of a replay.
void replayEvents(const QByteArray &csv, QList<long> &alerts, QList<long> &marks)
{
    // Results are appended and the lists are not cleared, so each caller passes empty ones. As in
    // sweepCsv, the header and lines with the wrong number of fields are passed over.
    const QList<QByteArray> lines = csv.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(',');
        if (f.size() != 11)
            continue;
        // Column 0 is the tick and column 6 is 1 on a tick where an alert starts.
        if (f[6] == "1")
            alerts << f[0].toLong();
        // Column 10 holds a count, so a tick with two marks is listed twice; an empty or zero
        // field adds nothing.
        for (int m = 0; m < f[10].toInt(); ++m)
            marks << f[0].toLong();
    }
}

// Tells whether an alert counts as a hit: from 1 s before a mark to 3 s after it, both ends
// included. With a mark at tick 1360 that is 1260 to 1660. The sweeps here pass no --hit-window,
// so these numbers have to equal the command's default. An alert near two marks still counts once.
bool nearMark(long tick, const QList<long> &marks)
{
    for (long mark : marks)
        if (tick >= mark - 100 && tick <= mark + 300)
            return true;
    return false;
}

// Pixels of the band's fill (orange at 70/255 over white) in a picture.
int bandPixels(const QImage &image)
{
    // The colour follows from the blend: an orange of about 255,140,0 at 70/255 over white gives
    // green 140*70/255 + 255*185/255, about 223, and blue 185. The tolerance of 6 absorbs
    // rounding. Band pixels covered by a line or a label have another colour and are not counted.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 245 && qAbs(c.green() - 223) <= 6 && qAbs(c.blue() - 185) <= 6)
                ++count;
        }
    return count;
}

} // namespace

// Runs the real command line program and judges it by exit code, output streams and files. Qt Test
// calls initTestCase first and then each other slot, once for every row of the slot's _data
// function if it has one. The slots share only the temporary directory and the three recordings in
// it, so they can be run singly; a new slot that writes a file needs a name of its own.
class TuningTest : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here keeps the other tests from running, so they can rely on the three paths.
    // An empty path counts as a failed write.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        room = writeFile(dir, QStringLiteral("room.txt"), markedRoom());
        hopeless = writeFile(dir, QStringLiteral("hopeless.txt"), hopelessRoom());
        unmarked = writeFile(dir, QStringLiteral("unmarked.txt"), script("300*511 40*700 300*511"));
        QVERIFY(!room.isEmpty() && !hopeless.isEmpty() && !unmarked.isEmpty());
    }

    // Every pair of a grid gives what a replay with that pair gives.
    void sweepAgreesWithReplays()
    {
        // The replays below use the same hold time of 2 s. It decides which crossings become
        // alerts of their own, so different values would make the counts disagree.
        const Run sweep = runTrace({"sweep", "--csv", "--sensitivity", "40..69", "--trig-level", "5..34",
                                    "--hold-window", "2", room});
        QVERIFY2(sweep.exitCode == 0, sweep.err.constData());
        QVERIFY(sweep.out.startsWith("sensitivity,trig_level,alerts,hits,false_alarms,first_alert_s,headroom\n"));
        const QList<Pair> pairs = sweepCsv(sweep.out);
        // Both ranges include their ends: 40..69 and 5..34 are 30 values each.
        QCOMPARE(pairs.size(), 30 * 30);
        QSet<QString> kinds;
        // A replay for all 900 pairs would be slow, so every 29th is taken, 32 in all. With rows
        // in grid order, a step one short of the row length of 30 moves one along one setting and
        // one back along the other: indexes 29, 58 and 87 are cells (0,29), (1,28) and (2,27). The
        // sample crosses the grid diagonally and includes its first and last pair.
        for (int i = 0; i < pairs.size(); i += 29) {
            const Pair &p = pairs[i];
            const Run replay = runTrace({"replay", "--sensitivity", QString::number(p.sensitivity), "--trig-level",
                                         QString::number(p.trigLevel), "--hold-window", "2", room});
            QVERIFY2(replay.exitCode == 0, replay.err.constData());
            QList<long> alerts, marks;
            replayEvents(replay.out, alerts, marks);
            // The three marks of markedRoom must come back, or the hit counts below would rest on
            // a misread replay.
            QCOMPARE(marks.size(), 3);
            long hits = 0;
            for (long tick : alerts)
                hits += nearMark(tick, marks);
            const QString where = QStringLiteral("sensitivity %1, trigger level %2").arg(p.sensitivity).arg(p.trigLevel);
            QVERIFY2(p.alerts == alerts.size(), qPrintable(where));
            QVERIFY2(p.hits == hits, qPrintable(where));
            QVERIFY2(p.falseAlarms == alerts.size() - hits, qPrintable(where));
            // Ticks are hundredths of a second, so a first alert at tick 342 must read "3.42".
            // Without an alert the column must be empty, not zero.
            QVERIFY2(p.firstAlert == (alerts.isEmpty() ? QString() : QString::number(alerts.first() / 100.0, 'f', 2)),
                     qPrintable(where));
            // The set holds each combination of hits and false alarms once. If every sampled pair
            // stayed silent, sweep and replay would agree trivially and the set would hold just
            // "0/0".
            kinds << QStringLiteral("%1/%2").arg(p.hits).arg(p.falseAlarms);
        }
        // The grid crosses from silence through hits to false alarms.
        QVERIFY2(kinds.size() >= 3, qPrintable(QStringList(kinds.values()).join(' ')));
    }

    // The table for a person: a header and one row a pair.
    void sweepTable()
    {
        const Run run = runTrace({"sweep", "--sensitivity", "50", "--trig-level", "20..21", room});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Empty pieces are skipped, so three lines mean the header and the rows for 20 and 21,
        // with no note below them.
        const QStringList lines = QString::fromLatin1(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].simplified(),
                 QStringLiteral("sensitivity trig_level alerts hits false_alarms first_alert_s headroom"));
        QVERIFY2(lines[1].simplified().startsWith(QLatin1String("50 20 ")), qPrintable(lines[1]));
        // Tested on the line as printed: headroom is the last column, with no padding or asterisk
        // after its percent sign.
        QVERIFY2(lines[1].endsWith(QLatin1Char('%')), qPrintable(lines[1]));
    }

    // Both rows use the same recording and differ only in the hold time. The second crossing
    // starts 440 ticks after the mark, so it is no hit; a hold of 10 s still covers it, while one
    // of 1 s has run out and lets it become a second alert.
    void heldOffCrossing_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("row");   // alerts, hits, false alarms; headroom with its mark
        QTest::addColumn<bool>("note");
        // A second crossing 4 s after the mark: past the hit window, within
        // a hold time of 10 s.
        QTest::newRow("absorbed by the hold time") << "10" << "1 1 0 -" << true;
        QTest::newRow("a false alarm without it") << "1" << "2 1 1 -" << false;
    }

    // A negative headroom without a false alarm is marked and explained.
    void heldOffCrossing()
    {
        QFETCH(QString, hold);
        QFETCH(QString, row);
        QFETCH(bool, note);
        const QString path = writeFile(dir, QStringLiteral("twice.txt"),
                                       script("300*511 #mark 40*800 400*511 40*800 500*511"));
        QVERIFY(!path.isEmpty());
        const Run run = runTrace({"sweep", "--sensitivity", "60", "--trig-level", "50", "--hold-window", hold, path});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList lines = QString::fromLatin1(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // With the note there are four lines: header, row and two lines of explanation. Otherwise
        // only header and row remain.
        QCOMPARE(lines.size(), note ? 4 : 2);
        const QStringList fields = lines[1].simplified().split(QLatin1Char(' '));
        QCOMPARE(fields.size(), 7);
        // Rebuilds the short form used in the data rows: alerts, hits and false alarms, then only
        // the sign of the headroom. A row with 1, 1, 0 and a negative percentage becomes "1 1 0
        // -", so the test does not depend on the exact percentage.
        QCOMPARE(QStringList(fields.mid(2, 3)).join(' ') + (fields[6].startsWith('-') ? " -" : " +"), row);
        // The asterisk belongs to the note: it must appear with it and be absent without it,
        // although the headroom is negative in both rows.
        QCOMPARE(fields[6].endsWith(QLatin1String("%*")), note);
        if (note)
            QVERIFY2(lines[2].startsWith(QLatin1String("* the output reached the threshold away from the marks, but "
                                                       "only while an alert was held off"))
                         && lines[3].contains(QLatin1String("with a hold time of 10 s")),
                     run.out.constData());
    }

    // The suggested pair, set as the program would use it, alerts at
    // every mark and nowhere else.
    void suggestWithAClearMargin()
    {
        const Run run = runTrace({"suggest", room});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // In multiline mode the anchors match at any line, so the settings line may stand anywhere
        // in the output but must have nothing else on it.
        const QRegularExpression line(QStringLiteral("^sensitivity=([0-9]+) trig-level=([0-9]+)$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(run.out));
        QVERIFY2(match.hasMatch(), run.out.constData());
        // The same two numbers must appear again under the names of the program's own settings.
        QVERIFY2(run.out.contains("Detection Range " + match.captured(1).toLatin1() + ", Trigger Level "
                                  + match.captured(2).toLatin1()),
                 run.out.constData());
        const QRegularExpressionMatch margin = QRegularExpression(QStringLiteral("margin ([0-9]+)%"))
                                                   .match(QString::fromLatin1(run.out));
        QVERIFY2(margin.hasMatch() && margin.captured(1).toInt() >= 20, run.out.constData());

        // The suggestion is tried on the recording it came from. Neither command is given a hold
        // time, so both run on their defaults.
        const Run replay = runTrace({"replay", "--sensitivity", match.captured(1), "--trig-level", match.captured(2), room});
        QVERIFY2(replay.exitCode == 0, replay.err.constData());
        QList<long> alerts, marks;
        replayEvents(replay.out, alerts, marks);
        QCOMPARE(marks.size(), 3);
        // The two loops check different things. This one rejects alerts away from the marks but
        // would pass with no alerts at all; the next one demands an alert for every mark.
        for (long tick : alerts)
            QVERIFY2(nearMark(tick, marks), qPrintable(QString::number(tick)));
        for (long mark : marks) {
            bool hit = false;
            // The window of nearMark seen from the mark's side; the two must be changed together.
            for (long tick : alerts)
                hit = hit || (tick >= mark - 100 && tick <= mark + 300);
            QVERIFY2(hit, qPrintable(QString::number(mark)));
        }
    }

    // Finding no answer ends with exit code 1, apart from the 2 that badInput expects for wrong
    // usage. Standard output stays empty, so a script reading the settings line gets nothing, and
    // the closest pair is named only on standard error.
    void suggestWithoutAnswer()
    {
        const Run run = runTrace({"suggest", hopeless});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("kestrin-trace: no setting pair hits all 1 marks without a false alarm; closest: "
                                    "sensitivity "),
                 run.err.constData());
        QVERIFY2(run.err.endsWith(", with 1 of 1 marks hit and 1 false alarm\n"), run.err.constData());
    }

    // The picture has the asked size, and its band grows with the trigger
    // level.
    void plotDrawsTheBand()
    {
        int pixels[2] = {0, 0};
        const int levels[2] = {20, 80};
        for (int i = 0; i < 2; ++i) {
            const QString png = dir.filePath(QStringLiteral("room-%1.png").arg(levels[i]));
            // Without a display and without a chosen Qt platform, plot has to manage by itself, as
            // it would over a plain remote shell.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            const Run run = runTrace({"plot", room, "--out", png, "--size", "640x360", "--sensitivity", "60",
                                      "--trig-level", QString::number(levels[i])},
                                     QByteArray(), env);
            QVERIFY2(run.exitCode == 0, run.err.constData());
            const QImage image(png);
            QCOMPARE(image.size(), QSize(640, 360));
            pixels[i] = bandPixels(image);
        }
        // The lower limit is 4608 pixels, 2 percent of the picture, so a missing band cannot pass.
        // The trigger level is four times as high in the second picture, but only more than twice
        // the area is asked for.
        QVERIFY2(pixels[0] > 640 * 360 / 50 && pixels[1] > 2 * pixels[0],
                 qPrintable(QStringLiteral("%1 and %2 band pixels").arg(pixels[0]).arg(pixels[1])));
    }

    void boundedMemory_data()
    {
        QTest::addColumn<QStringList>("args");
        // The values must be of type long, as Qt Test checks each one against its column's type;
        // hence the L on the plain number.
        QTest::addColumn<long>("growthKiB");   // the most the peak may grow by
        // A million ticks against ten thousand, one setting pair: what the
        // recording costs, not the grid.
        const long ticks = 2000 * (500 - 5);
        const QStringList pair{"--sensitivity", "50", "--trig-level", "50"};
        // ticks is 2000 * 495 = 990000, the difference between the two recordings, so the limit is
        // 5800 KiB.
        QTest::newRow("sweep: 6 bytes a tick") << QStringList{"sweep"} + pair << 6 * ticks / 1024;
        QTest::newRow("suggest: 6 bytes a tick") << QStringList{"suggest"} + pair << 6 * ticks / 1024;
        // At most a line for the alerts and one for the marks of each pixel
        // column; the ticks cost nothing.
        QTest::newRow("plot: an envelope") << QStringList{"plot", "--sensitivity", "50", "--out",
                                                          dir.filePath(QStringLiteral("long.png"))}
                                           << 16384L;
    }

    // The memory of a command grows by a few bytes a tick at most.
    void boundedMemory()
    {
        QFETCH(QStringList, args);
        QFETCH(long, growthKiB);
        // One period is 2000 ticks: five make 10000 and five hundred make a million.
        const QByteArray period = script("1000*511 #mark 1000*800");
        const QString small = writeFile(dir, QStringLiteral("five.txt"), period.repeated(5));
        const QString large = writeFile(dir, QStringLiteral("five-hundred.txt"), period.repeated(500));
        QVERIFY(!small.isEmpty() && !large.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        long peak[2] = {0, 0};
        const QString paths[2] = {small, large};
        for (int i = 0; i < 2; ++i) {
            QList<QByteArray> bytes;
            // The recording goes last, after the options of the row. Arguments are turned into
            // bytes here because runTraceRaw takes them in that form.
            for (const QString &arg : args + QStringList{paths[i]})
                bytes << QFile::encodeName(arg);
            const RawRun run = runTraceRaw(bytes, env);
            QCOMPARE(run.exitCode, 0);
            peak[i] = run.peakKiB;
        }
        // Only the difference of the peaks is judged: what the program and its libraries need at
        // any length is in both and cancels out.
        QVERIFY2(peak[1] - peak[0] < growthKiB,
                 qPrintable(QStringLiteral("%1 KiB against %2 KiB").arg(peak[1]).arg(peak[0])));
    }

    // A long recording drawn as the lowest and highest value of each pixel
    // column: one tick's peak stays in the picture, a stretch without
    // samples stays empty.
    void plotOfALongRecording()
    {
        // The 180001 ticks share at most 800 columns, at least 225 to a column, so drawing only
        // some of the samples could easily lose the single 1023. The last third has no samples.
        const QString path = writeFile(dir, QStringLiteral("spike.txt"), script("60000*511 1023 60000*511 60000*-"));
        const QString png = dir.filePath(QStringLiteral("spike.png"));
        QVERIFY(!path.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run run = runTrace({"plot", path, "--out", png, "--size", "800x400"}, QByteArray(), env);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QImage image(png);
        QCOMPARE(image.size(), QSize(800, 400));
        // The raw line's grey, by column, within the axes.
        const auto isRaw = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return qAbs(c.red() - 150) <= 12 && qAbs(c.green() - 150) <= 12 && qAbs(c.blue() - 150) <= 12;
        };
        // tallest is the largest number of grey pixels in one column. The spike covers half the
        // sensor's scale and must give more than 100 of them, which a flat line cannot.
        int tallest = 0, inTheGap = 0;
        for (int x = 0; x < image.width(); ++x) {
            int column = 0;
            for (int y = image.height() / 10; y < image.height() * 3 / 4; ++y)
                column += isRaw(x, y);
            tallest = qMax(tallest, column);
            // Columns 601 to 759 lie inside the empty last third and short of the right edge. A
            // line drawn across the gap would leave at least a pixel in each, so the count must be
            // exactly zero.
            if (x > image.width() * 3 / 4 && x < image.width() * 19 / 20)
                inTheGap += column;
        }
        QVERIFY2(tallest > image.height() / 4, qPrintable(QString::number(tallest)));
        QCOMPARE(inTheGap, 0);
    }

    // The suffix of --out is all that asks for SVG here. Finding "threshold band" in the file also
    // shows that the label is written as text and not as outlines.
    void plotAsSvg()
    {
        const QString svg = dir.filePath(QStringLiteral("room.svg"));
        const Run run = runTrace({"plot", "--out", svg, room});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("threshold band"));
    }

    // The words UNMARKED, ROOM and BAD are replaced by badInput with the paths of the recordings,
    // in the arguments and in the message alike. Options appear both as "--name value" and as
    // "--name=value".
    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("suggest without marks") << QStringList{"suggest", "UNMARKED"}
            << "kestrin-trace: UNMARKED has no marks; suggest needs a recording with a mark each time someone walked "
               "past (Enter or SIGUSR1 during record)";
        QTest::newRow("sweep: unreadable file") << QStringList{"sweep", "no-such-recording.txt"}
            << "kestrin-trace: cannot read 'no-such-recording.txt': No such file or directory";
        QTest::newRow("sweep: sensitivity below the grid") << QStringList{"sweep", "--sensitivity", "0..50", "ROOM"}
            << "kestrin-trace: --sensitivity takes N or FROM..TO within 1..100, got '0..50' (see kestrin-trace --help)";
        QTest::newRow("suggest: trigger level above the grid")
            << QStringList{"suggest", "--trig-level=20..101", "ROOM"}
            << "kestrin-trace: --trig-level takes N or FROM..TO within 1..100, got '20..101' (see kestrin-trace --help)";
        QTest::newRow("sweep: bounds the wrong way round") << QStringList{"sweep", "--trig-level", "50..10", "ROOM"}
            << "kestrin-trace: --trig-level takes N or FROM..TO within 1..100, got '50..10' (see kestrin-trace --help)";
        QTest::newRow("sweep: bad hit window") << QStringList{"sweep", "--hit-window", "1", "ROOM"}
            << "kestrin-trace: --hit-window takes BEFORE,AFTER in seconds (0..3600), got '1' (see kestrin-trace --help)";
        // The -1 has to be taken as the option's value and refused for its range, not read as
        // another option.
        QTest::newRow("sweep: negative hold window") << QStringList{"sweep", "--hold-window", "-1", "ROOM"}
            << "kestrin-trace: --hold-window takes whole seconds 1..360, got '-1' (see kestrin-trace --help)";
        QTest::newRow("suggest: hold window past the panel's") << QStringList{"suggest", "--hold-window=361", "ROOM"}
            << "kestrin-trace: --hold-window takes whole seconds 1..360, got '361' (see kestrin-trace --help)";
        QTest::newRow("sweep: two recordings") << QStringList{"sweep", "ROOM", "ROOM"}
            << "kestrin-trace: sweep takes one recording, got 2 (see kestrin-trace --help)";
        QTest::newRow("sweep: unknown option") << QStringList{"sweep", "--fast", "ROOM"}
            << "kestrin-trace: sweep: Unknown option 'fast'. (see kestrin-trace --help)";
        QTest::newRow("sweep: a bad line") << QStringList{"sweep", "BAD"}
            << "kestrin-trace: BAD:2: not a sample, \"-\", \"error\" or a comment: \"loud\"";
        QTest::newRow("plot: no picture") << QStringList{"plot", "ROOM"}
            << "kestrin-trace: plot needs --out PICTURE.png or PICTURE.svg (see kestrin-trace --help)";
        QTest::newRow("plot: bad size") << QStringList{"plot", "ROOM", "--out", "x.png", "--size", "20x20"}
            << "kestrin-trace: --size takes WIDTHxHEIGHT, each 100..10000, got '20x20' (see kestrin-trace --help)";
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString bad = writeFile(dir, QStringLiteral("bad.txt"), "511\nloud\n");
        QVERIFY(!bad.isEmpty());
        const QList<QPair<QString, QString>> names{{"UNMARKED", unmarked}, {"ROOM", room}, {"BAD", bad}};
        for (const auto &name : names) {
            // The replacement is case sensitive, so a path already put in, such as one ending in
            // room.txt, is not changed again by a later name.
            args.replaceInStrings(name.first, name.second);
            message.replace(name.first, name.second);
        }
        const Run run = runTrace(args);
        QCOMPARE(run.exitCode, 2);
        // The whole of standard error is compared, so one extra warning or a second message fails
        // the test.
        QCOMPARE(QString::fromLocal8Bit(run.err), message + QLatin1Char('\n'));
        QCOMPARE(run.out, QByteArray());
    }

private:
    // The directory and all recordings and pictures in it are removed when the test object is
    // destroyed.
    QTemporaryDir dir;
    // Paths set once in initTestCase and only read afterwards.
    QString room, hopeless, unmarked;
};

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// here, after the declaration.
QTEST_MAIN(TuningTest)
#include "tst_tuning.moc"
