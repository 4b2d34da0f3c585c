/*
 * Tests the kestrin-trace tool from outside: most tests start the built binary with arguments and
 * input, then check its exit code, standard output, standard error and the files it wrote. Replay
 * tests turn script lines into CSV rows, one row per tick, and compare them with worked values.
 * Record tests preload the simulated sensor, and those that need a running recording wait for its
 * first progress line before they send a signal or a typed mark. One test instead feeds the
 * program's own processor in this process, through the fake hidapi, and compares it with a replay
 * of the same script. The exit codes checked are 0 for success, also after a stop signal, 1 for a
 * missing sensor or a failed write, and 2 for bad arguments or input.
 */
#include <QtTest>

#include <QProcess>

#include <csignal>

#include <sys/types.h>


#include "app/sensorlink.h"
#include "tracerun.h"

#include <QLCDNumber>

#include "detect/dataprocessor.h"
#include "detect/detecttesting.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/sensordevice.h"
#include "support/fakehidapi.h"

#include <sys/stat.h>
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include "support/windowinside.h"

namespace {

// The names in a folder as bytes.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    // The names stay as the bytes readdir gives, because a name that is no valid UTF-8 would not
    // survive a trip through QString. A folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR *dir = opendir(folder.constData())) {
        while (const dirent *entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        closedir(dir);
    }
    // readdir returns entries in no fixed order; sorting lets a caller compare the list with a
    // literal one.
    std::sort(names.begin(), names.end());
    return names;
}

// The rows of a replay's CSV, split into fields (header left out).
QList<QStringList> csvRows(const QByteArray &out)
{
    QList<QStringList> rows;
    const QList<QByteArray> lines = out.split('\n');
    // Starting at 1 skips the header, so rows[i] is tick i + 1. The empty piece after the last
    // newline is dropped, but empty fields inside a row are kept: in "3,9999,,511,9999,..." the
    // missing filtered value still holds index 2, and the baseline stays at index 3.
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            rows << QString::fromLatin1(lines[i]).split(QLatin1Char(','));
    return rows;
}

// Reads standard error until it contains the text (or the time is up).
bool waitForError(QProcess &process, QByteArray &err, const QByteArray &text)
{
    // The text is searched in everything gathered so far, so it is found even when it arrives in
    // two pieces. It also means that a text seen by an earlier call with the same buffer matches
    // at once; a second wait needs a text that has not come yet.
    QDeadlineTimer deadline(60000);
    while (!err.contains(text) && !deadline.hasExpired()) {
        // QProcess waits here on its current read channel, which is standard output unless
        // changed, so new standard error alone does not end the wait. The short 200 ms limit turns
        // the loop into a poll that picks up standard error after each round.
        process.waitForReadyRead(200);
        err += process.readAllStandardError();
    }
    return err.contains(text);
}

// Starts a recording of a quiet room into the folder, running until it
// is stopped; true once it has written its first progress line (a second
// of ticks).
bool startQuietRecording(const QTemporaryDir &dir, QProcess &process, QString &out, QByteArray &err)
{
    // The script is a single sample, 511, so a recording made from it should hold nothing but 511
    // and "-" lines, whatever its length.
    const QString scriptPath = writeFile(dir, QStringLiteral("quiet.txt"), "511\n");
    out = dir.filePath(QStringLiteral("recording.txt"));
    if (scriptPath.isEmpty())
        return false;
    process.setProcessEnvironment(simulatedSensorEnvironment(scriptPath));
    process.start(traceBinary(), {"record", "--out", out});
    // Waiting for "recorded" matters more than waiting for the start: by then the tool is past its
    // set-up and has slots behind it, so a signal sent next meets a running recording. What was
    // read stays in err for the caller to search or print.
    return process.waitForStarted(30000) && waitForError(process, err, "recorded");
}

} // namespace

// Qt Test runs the private slots in the order declared here and takes the rows for a test from the
// slot of the same name with _data added, so the two must be renamed together. Tests that need
// files make their own temporary folder, so they do not depend on each other's output.
class TraceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips all the tests when it fails. The library needs its
    // own check: the dynamic loader only warns about a preload it cannot find and starts the
    // program anyway, which would show up later as puzzling failures of the record tests.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(traceBinary()).isExecutable(), qPrintable(traceBinary() + " is not built"));
        QVERIFY2(QFileInfo::exists(simulatedSensor()), qPrintable(simulatedSensor() + " is not built"));
    }

    void replayRows_data();
    void replayRows();
    void replayFromFileSkipsCommentsAndDoesNotRepeat();
    void badLineInAFileNamesTheFile();
    void recordForSomeSeconds();
    void recordUntilInterrupted();
    void recordWithoutSensor();
    void thresholdColumns();
    void replayTicksAsTheProgram();
    void marksFromRecordToReplay();
    void stopSignalKeepsEveryLine_data();
    void stopSignalKeepsEveryLine();
    void writeErrorStops_data();
    void writeErrorStops();
    void replayInBoundedMemory();
    void badInput_data();
    void badInput();
    void outputNamesKeepTheirBytes_data();
    void outputNamesKeepTheirBytes();
    void commandHelp_data();
    void commandHelp();
    void version();
};

// The expected rows pin the arithmetic at chosen ticks. In each one the band is the baseline less
// and plus the threshold, as in 511 - 256 = 255 and 511 + 256 = 767.
void TraceTest::replayRows_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("rows");     // each checked at the row of its tick
    QTest::addColumn<QString>("summary");

    QTest::newRow("constant 600")
        << QStringList() << script("3*600")
        << QStringList{"1,600,528,511,516,0,0,256,255,767,0", "2,600,540,511,519,0,0,256,255,767,0",
                       "3,600,549,511,522,0,0,256,255,767,0"}
        << "ticks: 3, motion ticks: 0, alerts: 0, first alert tick: none";
    // One sample below 511 already lowers the baseline to 509, and the threshold and band move
    // with it: 509 - 257 = 252 and 509 + 257 = 766.
    QTest::newRow("constant 505 moves the baseline at once")
        << QStringList() << script("505")
        << QStringList{"1,505,509,509,509,0,0,257,252,766,0"}
        << "ticks: 1, motion ticks: 0, alerts: 0, first alert tick: none";
    // The boundary counts as motion: at tick 65 the output 765 is 254 from the baseline, under the
    // threshold of 256, and at tick 66 it is 767, exactly 256 away. Motion then lasts through tick
    // 70, five ticks, but only the first of them alerts because the hold window covers the rest.
    QTest::newRow("step to 800 at sensitivity 51")
        << QStringList{"--sensitivity", "51"} << script("25*511 45*800")
        << QStringList{"25,511,511,511,511,0,0,256,255,767,0", "65,800,762,511,765,0,0,256,255,767,0",
                       "66,800,764,511,767,1,1,256,255,767,0", "67,800,766,511,769,1,0,256,255,767,0"}
        << "ticks: 70, motion ticks: 5, alerts: 1, first alert tick: 66";
    // A slot with nothing waiting and a failed read give the same row: 9999 as raw and output, an
    // empty filtered field, and an unchanged baseline. The next sample goes on as if the gap had
    // not been there.
    QTest::newRow("ticks without a sample")
        << QStringList() << script("511 - error 511")
        << QStringList{"2,9999,,511,9999,0,0,256,255,767,0", "3,9999,,511,9999,0,0,256,255,767,0",
                       "4,511,511,511,511,0,0,256,255,767,0"}
        << "ticks: 4, motion ticks: 0, alerts: 0, first alert tick: none";
    // The output is printed as an unsigned 32-bit number, so -191 appears as 4294967296 - 191 =
    // 4294967105. That is 702 from the baseline and beyond the threshold of 513, while the 25 of
    // the tick before is only 486 away. The low band edge is printed signed, as -2. This row also
    // covers the --name=value form of the options.
    QTest::newRow("negative output as the readout shows it")
        << QStringList{"--sensitivity=100", "--trig-level=100"} << script("25*511 5*46")
        << QStringList{"27,46,462,511,25,0,0,513,-2,1024,0", "28,46,440,511,4294967105,1,1,513,-2,1024,0",
                       "30,46,400,511,4294966709,1,0,513,-2,1024,0"}
        << "ticks: 30, motion ticks: 3, alerts: 1, first alert tick: 28";
    // Every sample from the 21st on is motion here; the hold window spaces
    // the alerts 100 ticks per second apart.
    QTest::newRow("hold window 1 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--hold-window", "1"} << script("300*65535")
        << QStringList{"20,65535,56649,511,556244,0,0,5,506,516,0", "21,65535,57161,511,561313,1,1,5,506,516,0",
                       "120,65535,65480,511,643666,1,0,5,506,516,0", "121,65535,65483,511,643696,1,1,5,506,516,0"}
        << "ticks: 300, motion ticks: 280, alerts: 3, first alert tick: 21";
    // Zero has to give the same spacing as one second: alerts at ticks 21, 121 and 221, three in
    // 300 ticks.
    QTest::newRow("hold window 0 s counts as 1 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--hold-window", "0"} << script("300*65535")
        << QStringList{"121,65535,65483,511,643696,1,1,5,506,516,0"}
        << "ticks: 300, motion ticks: 280, alerts: 3, first alert tick: 21";
    // No --hold-window is given, so this pins the default of ten seconds, or 1000 ticks: the alert
    // at 21 is followed by one at 1021, and a third would fall at 2021, past the end of the
    // script.
    QTest::newRow("hold window 10 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1"} << script("1100*65535")
        << QStringList{"1021,65535,65534,511,644201,1,1,5,506,516,0"}
        << "ticks: 1100, motion ticks: 1080, alerts: 2, first alert tick: 21";
    // Tick 22 is checked as well as 21 to show that motion goes on being reported while the alert
    // column stays 0.
    QTest::newRow("master switch off: motion, no alert, no hold")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--alerts", "off"} << script("30*65535")
        << QStringList{"21,65535,57161,511,561313,1,0,5,506,516,0", "22,65535,57635,511,566005,1,0,5,506,516,0"}
        << "ticks: 30, motion ticks: 10, alerts: 0, first alert tick: none";
}

void TraceTest::replayRows()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);

    const Run run = runTrace(QStringList{"replay"} + args, input);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList lines = QString::fromLatin1(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("tick,raw,filtered,baseline,output,motion,alert,threshold,band_low,band_high,mark"));
    // One row per input line holds only because these scripts contain no comments or marks; those
    // are lines without a tick of their own.
    QCOMPARE(lines.size() - 1, input.count('\n'));
    // The header sits at index 0, so the row of tick n is at index n. value() gives an empty
    // string for a tick beyond the output, which makes the comparison fail instead of reading past
    // the end.
    for (const QString &row : rows) {
        const int tick = row.section(QLatin1Char(','), 0, 0).toInt();
        QCOMPARE(lines.value(tick), row);
    }
    // The summary has to be all of standard error, so a script without marks must not produce a
    // "marks:" line either.
    QCOMPARE(QString::fromLatin1(run.err).trimmed(), summary);
}

void TraceTest::replayFromFileSkipsCommentsAndDoesNotRepeat()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Covers Windows line ends, a blank line, spaces around a number, comments, and a last line
    // without a newline. Three slots remain, and the script is not started again to go on from
    // there.
    const QString path = writeFile(dir, QStringLiteral("quiet.txt"),
                                   "# a quiet room\r\n511\r\n\r\n  512  \r\n# end\r\n-");
    QVERIFY(!path.isEmpty());

    const Run run = runTrace({"replay", path});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("tick,raw,filtered,baseline,output,motion,alert,threshold,band_low,band_high,mark\n"
                                 "1,511,511,511,511,0,0,256,255,767,0\n"
                                 "2,512,511,511,511,0,0,256,255,767,0\n"
                                 "3,9999,,511,9999,0,0,256,255,767,0\n"));
}

// The bad line is number 4 because comments count as lines, though they are not ticks. The two
// good samples before it must leave no trace on standard output, not even the header.
void TraceTest::badLineInAFileNamesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("bad.txt"), "511\n512\n# fine\n5x\n513\n");
    QVERIFY(!path.isEmpty());

    const Run run = runTrace({"replay", "--sensitivity", "40", path});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromLocal8Bit(run.err),
             "kestrin-trace: " + path + ":4: not a sample, \"-\", \"error\" or a comment: \"5x\"; nothing replayed\n");
    QCOMPARE(run.out, QByteArray());
}

// One recording, replayed and fed to the program's processor on the fake
// sensor tick by tick: the same readouts, and alerts on the same ticks.
void TraceTest::replayTicksAsTheProgram()
{
    // The mix of quiet, loud and missing slots, 697 in all, brings several alerts, and puts gaps
    // both before and between the loud stretches, where the two sides could fall out of step.
    const QByteArray recording = script("30*511 - error 120*900 60*511 3*- 90*900 2*error 200*511 150*900 40*511");
    const Run run = runTrace({"replay", "--sensitivity", "60", "--trig-level", "30", "--hold-window", "1"}, recording);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> rows = csvRows(run.out);
    const QList<QByteArray> slotLines = recording.split('\n');

    // The fake's read queue and call list are shared by the whole process, so they are emptied
    // before the device is made.
    fakehid::reset();
    FakePlatform platform;
    const std::unique_ptr<MainWindow> window = makeQuietWindow();
    // These must equal the options given to the replay above; a difference in any of the three
    // would show as different outputs or alert ticks.
    inside(window).settingsKeeper->kestrinSensitivity = 60;
    inside(window).settingsKeeper->kestrinTrigLevel = 30;
    inside(window).settingsKeeper->alertHoldWindow = 1;
    SensorDevice device;
    // The processor is handed pointers to the device and the window, so it is declared after both
    // and destroyed before them.
    const std::unique_ptr<DataProcessor> owned(makeProcessor(&device, window.get()));
    DataProcessor &processor = *owned;
    // The script ends in a newline, so splitting it leaves one empty piece at the end: 698 pieces
    // for 697 rows.
    QCOMPARE(rows.size(), slotLines.size() - 1);
    int alerts = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // One answer is queued just before each poll, so the processor meets the slots one at a
        // time, in the order the replay read them.
        const QByteArray &slot = slotLines[i];
        if (slot == "-")
            fakehid::queueNothing();
        else if (slot == "error")
            fakehid::queueError();
        else
            fakehid::queueSample(slot.toUInt());
        // An alert is seen from outside as the hold count going from zero to non-zero during one
        // poll. While a hold is running, a non-zero count says nothing new, so the state before
        // the poll has to be kept.
        const bool held = inside(window).alertHoldCount != 0;
        processor.pollDevice();
        const bool alerted = !held && inside(window).alertHoldCount != 0;
        alerts += alerted;
        const QString tick = QString::number(i + 1);
        // The FilterOut readout is compared with the output column, field 4, and not with the
        // filtered column, field 2. The tick number is on both sides so that a failure names the
        // tick.
        QCOMPARE(QStringList({tick, QString::number(int(shownValue(*window, inside(window).ui->USBoutraw))),
                              QString::number(int(shownValue(*window, inside(window).ui->FilterOut))), alerted ? "1" : "0"}),
                 QStringList({rows[i][0], rows[i][1], rows[i][4], rows[i][6]}));
    }
    // Guards against a script that never alerts, for which the comparison of alert ticks would
    // pass without testing anything.
    QVERIFY(alerts >= 3);
}

// Each sample is one more than the one before, so a lost, repeated or swapped report can be told
// from its value. The script has 400 values for the 200 ticks of two seconds, enough that the
// recording ends well before the script does.
void TraceTest::recordForSomeSeconds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray counting = "# counts up by one per slot\n";
    for (int value = 1000; value < 1400; ++value)
        counting += QByteArray::number(value) + '\n';
    const QString scriptPath = writeFile(dir, QStringLiteral("counting.txt"), counting);
    QVERIFY(!scriptPath.isEmpty());

    const QString out = dir.filePath(QStringLiteral("recording.txt"));
    const Run run = runTrace({"record", "--seconds", "2", "--out", out}, QByteArray(),
                             simulatedSensorEnvironment(scriptPath));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("recorded 2.00 s: 200 ticks"), run.err.constData());

    const QStringList lines = recordedSlots(out);
    // Every tick leaves a line, with "-" where no report was waiting, so the count is exact even
    // if some samples are missing.
    QCOMPARE(lines.size(), 200);
    int samples = 0;
    uint first = 0;
    QVERIFY2(isInScriptOrder(lines, samples, first), qPrintable(lines.join(QLatin1Char(' '))));
    // Reports queue on the device, so a late tick still gets its report;
    // the open's drain read may have taken the first.
    QVERIFY2(samples >= 150, qPrintable(QString::number(samples)));
    // The first value may be 1000, or 1001 when one report was taken on opening; anything later
    // means that more reports were lost before the first tick.
    QVERIFY2(first <= 1001, qPrintable(QString::number(first)));
}

void TraceTest::recordUntilInterrupted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    QString out;
    QByteArray err;
    QVERIFY2(startQuietRecording(dir, process, out, err), err.constData());
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    // QProcess reports CrashExit for a process killed by a signal, so NormalExit shows that the
    // tool caught the interrupt and ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QStringList lines = recordedSlots(out);
    QVERIFY2(lines.size() >= 100, qPrintable(QString::number(lines.size())));
    // No line may be anything but a full "511" or "-", which also rules out a last line cut short
    // by the interrupt.
    QCOMPARE(lines.count(QStringLiteral("511")) + lines.count(QStringLiteral("-")), lines.size());
}

void TraceTest::recordWithoutSensor()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An earlier recording of the same name is not lost.
    const QByteArray earlier = "# an earlier recording\n511\n-\n512\n";
    const QString out = writeFile(dir, QStringLiteral("recording.txt"), earlier);
    QVERIFY(!out.isEmpty());
    const Run run = runTrace({"record", "--seconds", "1", "--out", out}, QByteArray(),
                             simulatedSensorEnvironment(QString(), true));
    QCOMPARE(run.exitCode, 1);
    // The two ways on: the udev rule, and the simulated sensor of this build.
    const QByteArray library = QFile::encodeName(QFileInfo(simulatedSensor()).canonicalFilePath());
    QVERIFY2(run.err.contains("kestrin-trace: no Kestrin sensor could be opened; nothing recorded\n"), run.err.constData());
    QVERIFY2(run.err.contains("needs the udev rule 70-kestrin.rules"), run.err.constData());
    QVERIFY2(run.err.endsWith("    LD_PRELOAD=" + library + " KESTRIN_SIM_SCRIPT=SCRIPT kestrin-trace record ...\n"),
             run.err.constData());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old bytes must all be there, so the tool may not truncate the output file until the
    // sensor is open.
    QCOMPARE(file.readAll(), earlier);
}

// The new columns are the detector's own threshold and band, whatever
// the baseline does, and motion is the output reaching them.
void TraceTest::thresholdColumns()
{
    // Samples on both sides of 511 make the baseline move, the far ones at 700 and 300 bring
    // motion, and one slot is empty. The mark is a line but not a tick, hence the row count of one
    // less than the newlines.
    const QByteArray input = script("30*505 20*515 40*700 30*509 - 20*300 #mark 30*511");
    // The levels span narrow to wide: at a baseline of 511 the threshold is 5 at level 1 and 513
    // at level 100.
    for (int trigLevel : {1, 37, 100}) {
        const Run run = runTrace({"replay", "--sensitivity", "90", "--trig-level", QString::number(trigLevel)}, input);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QList<QStringList> rows = csvRows(run.out);
        QCOMPARE(rows.size(), input.count('\n') - 1);
        QSet<uint> baselines;
        int motions = 0, marks = 0;
        for (const QStringList &row : rows) {
            QCOMPARE(row.size(), 11);
            const uint baseline = row[3].toUInt();
            const uint threshold = row[7].toUInt();
            baselines << baseline;
            QCOMPARE(threshold, motionThreshold(baseline, trigLevel));
            // Both sides are signed 64-bit because the low edge can fall below zero; in unsigned
            // arithmetic 511 - 513 would wrap instead of giving -2.
            QCOMPARE(row[8].toLongLong(), qint64(baseline) - threshold);
            QCOMPARE(row[9].toLongLong(), qint64(baseline) + threshold);
            marks += row[10].toInt();
            // Two kinds of row are left out of the motion check: slots without a sample, whose
            // output is the placeholder 9999, and the warm-up ticks, where motion stays 0 however
            // far the output is from the baseline.
            if (row[4] == QLatin1String("9999") || row[0].toInt() <= int(WarmUpSamples))
                continue;
            const bool motion = outputDistance(row[4].toUInt(), baseline) >= threshold;
            QCOMPARE(row[5], QString::number(motion ? 1 : 0));
            motions += motion;
        }
        // Without a moving baseline and some motion, the comparisons above would hold trivially.
        QVERIFY(baselines.size() > 1);
        QVERIFY(motions > 0);
        QCOMPARE(marks, 1);
        QVERIFY2(run.err.endsWith("\nmarks: 1\n"), run.err.constData());
    }
}

// A mark by signal and one typed (with its text) land among the slots,
// and a replay reads them at their slot.
void TraceTest::marksFromRecordToReplay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    QString out;
    QByteArray err;
    QVERIFY2(startQuietRecording(dir, process, out, err), err.constData());
    ::kill(pid_t(process.processId()), SIGUSR1);
    // Surrounding spaces are trimmed and the tab becomes a space, so "past", tab, space, "the" is
    // stored with two spaces between the words.
    process.write("  walked past\t the desk \n");
    // The interrupt may go out only once the tool has reported both marks; sent earlier, it could
    // end the recording before the typed line was read.
    QVERIFY2(waitForError(process, err, "2 marks"), err.constData());
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Indexes into the split file: the piece after the final newline is empty, at size - 1, so a
    // last mark below size - 2 has at least one real line after it.
    QList<int> markLines;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("# mark"))
            markLines << i;
    QCOMPARE(markLines.size(), 2);
    QVERIFY(lines.contains("# mark"));
    QVERIFY(lines.contains("# mark walked past  the desk"));
    // Between slots: at least one slot before (the first progress line
    // came after 100) and one after (the second came after them).
    QVERIFY2(markLines.first() > 100 && markLines.last() < lines.size() - 2, qPrintable(QString::number(markLines.last())));

    const Run replay = runTrace({"replay", out});
    QVERIFY2(replay.exitCode == 0, replay.err.constData());
    const QList<QStringList> rows = csvRows(replay.out);
    int marks = 0;
    for (const QStringList &row : rows)
        marks += row.value(10).toInt();
    QCOMPARE(marks, 2);
    // Marks add no rows: the replay has exactly as many ticks as the recording has slot lines.
    QCOMPARE(rows.size(), recordedSlots(out).size());
    QVERIFY2(replay.err.endsWith("\nmarks: 2\n"), replay.err.constData());
}

void TraceTest::stopSignalKeepsEveryLine_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("hang-up") << int(SIGHUP);
    QTest::newRow("terminate") << int(SIGTERM);
}

// Ended by a signal, the recording keeps every tick it read: the final
// count on standard error is the count of slots in the file.
void TraceTest::stopSignalKeepsEveryLine()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    QString out;
    QByteArray err;
    QVERIFY2(startQuietRecording(dir, process, out, err), err.constData());
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The wait for the first progress line stopped reading there, so the rest, including the final
    // count, is collected once the process has ended.
    err += process.readAllStandardError();

    // Trimming first removes the closing newline; otherwise the last piece would be empty and not
    // the final progress line.
    const QList<QByteArray> progress = err.trimmed().split('\n');
    const QRegularExpression last(QStringLiteral("^recorded [0-9.]+ s: ([0-9]+) ticks"));
    const QRegularExpressionMatch match = last.match(QString::fromLatin1(progress.last()));
    QVERIFY2(match.hasMatch(), err.constData());
    QCOMPARE(recordedSlots(out).size(), match.captured(1).toInt());
}

// Writes to /dev/full fail with "No space left on device" though opening it succeeds, so these
// rows reach the write path and not the open error. The message is only the start of the expected
// line, because the tick at which a replay stops depends on when its output is flushed.
void TraceTest::writeErrorStops_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("toStandardOutput");
    QTest::addColumn<QString>("message");

    QTest::newRow("record --out /dev/full")
        << QStringList{"record", "--seconds", "3600", "--out", "/dev/full"} << false
        << "kestrin-trace: writing '/dev/full' failed: No space left on device; recording stopped";
    QTest::newRow("record onto a full standard output")
        << QStringList{"record", "--seconds", "3600"} << true
        << "kestrin-trace: writing standard output failed: No space left on device; recording stopped";
    QTest::newRow("replay onto a full standard output")
        << QStringList{"replay", "SCRIPT"} << true
        << "kestrin-trace: writing standard output failed: No space left on device; replay stopped at tick";
    QTest::newRow("sweep onto a full standard output")
        << QStringList{"sweep", "--sensitivity", "1..10", "SCRIPT"} << true
        << "kestrin-trace: writing standard output failed: No space left on device";
}

// Onto a full device the tool stops at the first failed write (a record
// of an hour would not finish within the wait) and says so.
void TraceTest::writeErrorStops()
{
    QFETCH(QStringList, args);
    QFETCH(bool, toStandardOutput);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scriptPath = writeFile(dir, QStringLiteral("long.txt"), script("100000*511"));
    QVERIFY(!scriptPath.isEmpty());
    // SCRIPT stands for the path of the file just written, which is not known when the rows are
    // built.
    args.replaceInStrings(QStringLiteral("SCRIPT"), scriptPath);

    QProcess process;
    process.setProcessEnvironment(simulatedSensorEnvironment(scriptPath));
    if (toStandardOutput)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(traceBinary(), args);
    QVERIFY(process.waitForStarted(30000));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QString lastLine = err.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(lastLine.startsWith(message), qPrintable(err));
    // The number at the end of the message is the tick reached; below 10000 means that less than a
    // tenth of the 100000-line script was replayed.
    if (args.first() == QLatin1String("replay")) {
        // Stopped at once, not after the whole script.
        QVERIFY2(lastLine.section(QLatin1Char(' '), -1).toInt() < 10000, qPrintable(lastLine));
    }
}

// A replay reads its script as it goes: ten million lines take no more
// memory than ten thousand.
void TraceTest::replayInBoundedMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A block is 2001 lines and 8002 bytes. Five of them make 10005 lines, and 5000 make 10005000
    // lines and 40010000 bytes, just over the 40000000 checked below.
    const QByteArray block = script("1000*511 1000*800 -");
    const QString small = writeFile(dir, QStringLiteral("small.txt"), block.repeated(5));
    const QString large = writeFile(dir, QStringLiteral("large.txt"), block.repeated(5000));
    QVERIFY(!small.isEmpty() && !large.isEmpty());
    QVERIFY(QFileInfo(large).size() > 10000000 * 4);

    const long smallPeak = peakResidentKiB({"replay", small});
    const long largePeak = peakResidentKiB({"replay", "--sensitivity", "60", large});
    // peakResidentKiB gives -1 when the tool failed, and two failures would otherwise pass the
    // comparison.
    QVERIFY(smallPeak > 0 && largePeak > 0);
    // The 4096 KiB allowed is for ordinary variation between runs; keeping even the bare text of
    // the large script would take about 39000 KiB.
    QVERIFY2(largePeak < smallPeak + 4096,
             qPrintable(QStringLiteral("%1 KiB against %2 KiB").arg(largePeak).arg(smallPeak)));
}

void TraceTest::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a number") << QStringList{"replay"} << QByteArray("511\n# fine\nabc\n")
        << "kestrin-trace: standard input:3: not a sample, \"-\", \"error\" or a comment: \"abc\"; nothing replayed";
    QTest::newRow("negative") << QStringList{"replay"} << QByteArray("511\n-4\n")
        << "kestrin-trace: standard input:2: not a sample, \"-\", \"error\" or a comment: \"-4\"; nothing replayed";
    QTest::newRow("above 65535") << QStringList{"replay"} << QByteArray("65535\n65536\n")
        << "kestrin-trace: standard input:2: sample out of range 0..65535: 65536; nothing replayed";
    // This number does not fit in 64 bits either, and must still be reported as out of range, not
    // as something that is no number.
    QTest::newRow("far above 65535") << QStringList{"replay"} << QByteArray("99999999999999999999999\n")
        << "kestrin-trace: standard input:1: sample out of range 0..65535: 99999999999999999999999; nothing replayed";
    // A line is quoted in short, with the bytes a terminal would act on
    // escaped.
    QTest::newRow("a line of 10 MiB") << QStringList{"replay"} << QByteArray("511\n") + QByteArray(10 << 20, 'A') + '\n'
        << "kestrin-trace: standard input:2: not a sample, \"-\", \"error\" or a comment: \"" + QString(40, 'A')
               + "\"... (10485760 bytes); nothing replayed";
    // Control bytes and bytes above ASCII are written as \xNN, and quotes and backslashes get a
    // backslash. The valid UTF-8 pair \xc3\xa9 is escaped byte by byte, just like the stray \xff.
    QTest::newRow("escape sequences") << QStringList{"replay"}
        << QByteArray("\x1b]2;owned\x07\x1b[2J \"q\" \\ \xff\xc3\xa9\n")
        << "kestrin-trace: standard input:1: not a sample, \"-\", \"error\" or a comment: "
           "\"\\x1b]2;owned\\x07\\x1b[2J \\\"q\\\" \\\\ \\xff\\xc3\\xa9\"; nothing replayed";
    // An out-of-range number is cut to 40 characters like any other quoted line, but is shown
    // without quotes.
    QTest::newRow("a long number") << QStringList{"replay"} << QByteArray(100, '7') + '\n'
        << "kestrin-trace: standard input:1: sample out of range 0..65535: " + QString(40, '7')
               + "... (100 bytes); nothing replayed";
    QTest::newRow("a fraction") << QStringList{"replay"} << QByteArray("511.5\n")
        << "kestrin-trace: standard input:1: not a sample, \"-\", \"error\" or a comment: \"511.5\"; nothing replayed";
    QTest::newRow("missing file") << QStringList{"replay", "no-such-script.txt"} << QByteArray()
        << "kestrin-trace: cannot read 'no-such-script.txt': No such file or directory";
    QTest::newRow("unknown option") << QStringList{"replay", "--speed", "3"} << QByteArray("511\n")
        << "kestrin-trace: unknown option '--speed' for replay (see kestrin-trace --help)";
    QTest::newRow("option without its value") << QStringList{"replay", "--trig-level"} << QByteArray("511\n")
        << "kestrin-trace: option --trig-level needs a value (see kestrin-trace --help)";
    QTest::newRow("option value not a number") << QStringList{"replay", "--sensitivity", "high"} << QByteArray("511\n")
        << "kestrin-trace: --sensitivity takes a 32-bit integer, got 'high' (see kestrin-trace --help)";
    QTest::newRow("alerts neither on nor off") << QStringList{"replay", "--alerts=yes"} << QByteArray("511\n")
        << "kestrin-trace: --alerts takes 'on' or 'off', got 'yes' (see kestrin-trace --help)";
    QTest::newRow("unknown option with a value") << QStringList{"replay", "--speed=3"} << QByteArray("511\n")
        << "kestrin-trace: unknown option '--speed' for replay (see kestrin-trace --help)";
    // Each value is checked as it is given, so a later good value does not excuse an earlier bad
    // one.
    QTest::newRow("a bad value before a good one") << QStringList{"replay", "--hold-window", "1s", "--hold-window", "1"}
        << QByteArray("511\n") << "kestrin-trace: --hold-window takes a 32-bit integer, got '1s' (see kestrin-trace --help)";
    QTest::newRow("two scripts") << QStringList{"replay", "a.txt", "b.txt"} << QByteArray()
        << "kestrin-trace: replay takes one script, got 'a.txt' and 'b.txt' (see kestrin-trace --help)";
    QTest::newRow("unknown command") << QStringList{"play"} << QByteArray()
        << "kestrin-trace: unknown command 'play' (see kestrin-trace --help)";
    QTest::newRow("record: bad seconds") << QStringList{"record", "--seconds", "0"} << QByteArray()
        << "kestrin-trace: --seconds takes a whole number of seconds from 1, got '0' (see kestrin-trace --help)";
    QTest::newRow("record: unknown option") << QStringList{"record", "--sensitivity", "3"} << QByteArray()
        << "kestrin-trace: unknown option '--sensitivity' for record (see kestrin-trace --help)";
    // "--" ends the options, so what follows is taken as a script name, and record accepts none.
    QTest::newRow("record: a script") << QStringList{"record", "--", "room.txt"} << QByteArray()
        << "kestrin-trace: record takes no script, got 'room.txt' (see kestrin-trace --help)";
    QTest::newRow("record: empty file name") << QStringList{"record", "--seconds=5", "--out="} << QByteArray()
        << "kestrin-trace: --out needs a file name (see kestrin-trace --help)";
    QTest::newRow("record: seconds without a value") << QStringList{"record", "--out", "room.txt", "--seconds"}
        << QByteArray() << "kestrin-trace: option --seconds needs a value (see kestrin-trace --help)";
}

void TraceTest::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    const Run run = runTrace(args, input);
    QCOMPARE(run.exitCode, 2);
    // The whole of standard error is compared, so the message must be the only line: no usage text
    // and no summary beside it.
    QCOMPARE(QString::fromLocal8Bit(run.err), message + QLatin1Char('\n'));
    QCOMPARE(run.out, QByteArray());
}

void TraceTest::outputNamesKeepTheirBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("args");   // OUT: the output's name
    QTest::addColumn<QByteArray>("name");

    // Bytes that are no UTF-8, in a UTF-8 locale.
    QTest::newRow("record --out NAME") << QList<QByteArray>{"record", "--seconds", "1", "--out", "OUT"}
                                       << QByteArray("p\xffq.txt");
    // In a C++ literal a hex escape takes in every hex digit that follows, so the byte after one
    // must not be a digit or a letter from a to f; the q in these names ends the escape.
    QTest::newRow("record --out=NAME") << QList<QByteArray>{"record", "--seconds", "1", "--out=OUT"}
                                       << QByteArray("p\xfe\x80q.txt");
    QTest::newRow("plot --out NAME.png") << QList<QByteArray>{"plot", "SCRIPT", "--out", "OUT"}
                                         << QByteArray("p\xffq.png");
    QTest::newRow("plot --out=NAME.svg") << QList<QByteArray>{"plot", "--out=OUT", "SCRIPT"}
                                         << QByteArray("\xe9t\xe9.svg");
}

// Every output is written under the name given, byte for byte, and
// nothing else is written.
void TraceTest::outputNamesKeepTheirBytes()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scriptPath = writeFile(dir, QStringLiteral("room.txt"), script("300*511 #mark 100*800 100*511"));
    QVERIFY(!scriptPath.isEmpty());
    const QByteArray folder = QFile::encodeName(dir.path());
    for (QByteArray &arg : args) {
        // The names are put in as bytes and go to runTraceRaw, which hands them to the tool
        // unchanged; QProcess would take them as QString and convert them through the locale.
        arg.replace("SCRIPT", QFile::encodeName(scriptPath));
        arg.replace("OUT", folder + '/' + name);
    }
    QProcessEnvironment env = simulatedSensorEnvironment(scriptPath);
    // A UTF-8 locale is forced because there a byte such as \xff cannot be decoded, so a tool that
    // took the name through text would write to another name. The offscreen platform lets the tool
    // run without a display.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QByteArray errPath = folder + "/err.log";
    const RawRun run = runTraceRaw(args, env, errPath);
    QFile err(QFile::decodeName(errPath));
    QVERIFY(err.open(QIODevice::ReadOnly));
    QVERIFY2(run.exitCode == 0, err.readAll().constData());
    const QByteArray out = folder + '/' + name;
    struct stat info;
    // The least a good record can hold is 100 slots of two bytes, "-" and a newline, so 100 bytes
    // is passed by any complete output and not by an empty or barely started one.
    const bool written = ::stat(out.constData(), &info) == 0 && info.st_size > 100;
    // The folder is listed before the output is deleted, and the deletion comes before the checks,
    // because a failing check returns from the function and would leave the file behind.
    QList<QByteArray> names = namesIn(folder);
    // A name that is no text is beyond QTemporaryDir's clean-up.
    ::unlink(out.constData());
    // removeAll both counts the expected name and takes it out, so the next comparison sees only
    // the script and the error log; an extra file under a mangled name would show there. Percent
    // encoding keeps unprintable names readable in the failure text.
    QVERIFY2(names.removeAll(name) == 1 && written, qPrintable(names.join(' ').toPercentEncoding(" ")));
    QCOMPARE(names, (QList<QByteArray>{"err.log", "room.txt"}));
}

void TraceTest::commandHelp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("command");
    for (const char *command : {"record", "replay", "sweep", "suggest", "plot"})
        QTest::newRow(command) << QStringList{command, "--help"} << command;
    QTest::newRow("-h after options") << QStringList{"sweep", "--csv", "-h"} << "sweep";
    // Help wins over the other arguments even when it comes last: room.txt is not created by this
    // test, and replaying it would fail.
    QTest::newRow("with a file") << QStringList{"replay", "--sensitivity", "40", "room.txt", "--help"} << "replay";
}

// Each command's --help prints that command's usage, and nothing runs.
void TraceTest::commandHelp()
{
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    // Without a sensor, so that a record that ran would fail.
    const Run run = runTrace(args, QByteArray(), simulatedSensorEnvironment(QString(), true));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromLocal8Bit(run.out);
    QVERIFY2(out.startsWith("usage:\n  kestrin-trace " + command + " "), qPrintable(out));
    // Exactly one usage line shows that the help is for this command alone and does not list the
    // others.
    QCOMPARE(out.count(QStringLiteral("  kestrin-trace ")), 1);
    QVERIFY2(out.endsWith(QLatin1String("2 bad arguments or input.\n")), qPrintable(out));
}

void TraceTest::version()
{
    const Run run = runTrace({"--version"});
    QCOMPARE(run.exitCode, 0);
    // KESTRIN_VERSION has to be a macro for a string literal, since the compiler joins it with the
    // literals on either side.
    QCOMPARE(run.out, QByteArray("kestrin-trace " KESTRIN_VERSION "\n"));
}

// One test builds the main window, which needs a QApplication; QTEST_MAIN makes one when the build
// uses Qt Widgets. The moc output is included below it because the Q_OBJECT class is defined in a
// source file, and that output needs the class definition before it.
QTEST_MAIN(TraceTest)
#include "tst_trace.moc"
