#include <QtTest>

#include <QProcess>

#include <csignal>

#include <sys/types.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString traceBinary()
{
    return qEnvironmentVariable("KESTRIN_BINARY_DIR") + QStringLiteral("/tools/trace/kestrin-trace");
}

// Writes a file into the folder; returns its path, empty on failure.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

QString simulatedSensor()
{
    return qEnvironmentVariable("KESTRIN_BINARY_DIR") + QStringLiteral("/libkestrin-simsensor.so");
}

// The environment that puts the simulated sensor in front of hidapi.
QProcessEnvironment simulatedSensorEnvironment(const QString &script, bool absent = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), simulatedSensor());
    // A sanitizer build wants its runtime first; the preload comes first
    // on purpose.
    QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asanOptions.isEmpty())
        asanOptions += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions + QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("KESTRIN_SIM_SCRIPT"), script);
    if (absent)
        env.insert(QStringLiteral("KESTRIN_SIM_ABSENT"), QStringLiteral("1"));
    return env;
}

// The slot lines of a recording.
QStringList recordedSlots(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

// True when every line is a sample or "-" and the samples of a script
// that counts up come in order, none twice.
bool isInScriptOrder(const QStringList &lines, int &samples, uint &first)
{
    samples = 0;
    uint previous = 0;
    for (const QString &line : lines) {
        if (line == QLatin1String("-"))
            continue;
        bool ok = false;
        const uint value = line.toUInt(&ok);
        if (!ok || (samples > 0 && value <= previous))
            return false;
        if (samples == 0)
            first = value;
        previous = value;
        ++samples;
    }
    return true;
}

Run runTrace(const QStringList &args, const QByteArray &input = QByteArray(),
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(traceBinary(), args);
    Run run;
    if (!process.waitForStarted(30000)) {
        run.err = "could not start " + traceBinary().toLocal8Bit();
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = "did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// "25*511 3*800 - # note" as script lines: a count and a value, or one line.
QByteArray script(const QString &shorthand)
{
    QByteArray text;
    for (const QString &item : shorthand.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int star = item.indexOf(QLatin1Char('*'));
        const int count = star < 0 ? 1 : item.left(star).toInt();
        const QByteArray line = (star < 0 ? item : item.mid(star + 1)).toLatin1();
        for (int i = 0; i < count; ++i)
            text += line + '\n';
    }
    return text;
}

} // namespace

class TraceTest : public QObject
{
    Q_OBJECT

private slots:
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
    void badInput_data();
    void badInput();
    void version();
};

void TraceTest::replayRows_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("rows");     // each checked at the row of its tick
    QTest::addColumn<QString>("summary");

    QTest::newRow("constant 600")
        << QStringList() << script("3*600")
        << QStringList{"1,600,528,511,516,0,0", "2,600,540,511,519,0,0", "3,600,549,511,522,0,0"}
        << "ticks: 3, motion ticks: 0, alerts: 0, first alert tick: none";
    QTest::newRow("constant 505 moves the baseline at once")
        << QStringList() << script("505")
        << QStringList{"1,505,509,509,509,0,0"}
        << "ticks: 1, motion ticks: 0, alerts: 0, first alert tick: none";
    QTest::newRow("step to 800 at sensitivity 51")
        << QStringList{"--sensitivity", "51"} << script("25*511 45*800")
        << QStringList{"25,511,511,511,511,0,0", "65,800,762,511,765,0,0", "66,800,764,511,767,1,1",
                       "67,800,766,511,769,1,0"}
        << "ticks: 70, motion ticks: 5, alerts: 1, first alert tick: 66";
    QTest::newRow("ticks without a sample")
        << QStringList() << script("511 - error 511")
        << QStringList{"2,9999,,511,9999,0,0", "3,9999,,511,9999,0,0", "4,511,511,511,511,0,0"}
        << "ticks: 4, motion ticks: 0, alerts: 0, first alert tick: none";
    QTest::newRow("negative output as the readout shows it")
        << QStringList{"--sensitivity=100", "--trig-level=100"} << script("25*511 5*46")
        << QStringList{"27,46,462,511,25,0,0", "28,46,440,511,4294967105,1,1", "30,46,400,511,4294966709,1,0"}
        << "ticks: 30, motion ticks: 3, alerts: 1, first alert tick: 28";
    // Every sample from the 21st on is motion here; the hold window spaces
    // the alerts 100 ticks per second apart.
    QTest::newRow("hold window 1 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--hold-window", "1"} << script("300*65535")
        << QStringList{"20,65535,56649,511,556244,0,0", "21,65535,57161,511,561313,1,1",
                       "120,65535,65480,511,643666,1,0", "121,65535,65483,511,643696,1,1"}
        << "ticks: 300, motion ticks: 280, alerts: 3, first alert tick: 21";
    QTest::newRow("hold window 0 s counts as 1 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--hold-window", "0"} << script("300*65535")
        << QStringList{"121,65535,65483,511,643696,1,1"}
        << "ticks: 300, motion ticks: 280, alerts: 3, first alert tick: 21";
    QTest::newRow("hold window 10 s")
        << QStringList{"--sensitivity", "100", "--trig-level", "1"} << script("1100*65535")
        << QStringList{"1021,65535,65534,511,644201,1,1"}
        << "ticks: 1100, motion ticks: 1080, alerts: 2, first alert tick: 21";
    QTest::newRow("master switch off: motion, no alert, no hold")
        << QStringList{"--sensitivity", "100", "--trig-level", "1", "--alerts", "off"} << script("30*65535")
        << QStringList{"21,65535,57161,511,561313,1,0", "22,65535,57635,511,566005,1,0"}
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
    QCOMPARE(lines.first(), QStringLiteral("tick,raw,filtered,baseline,output,motion,alert"));
    QCOMPARE(lines.size() - 1, input.count('\n'));
    for (const QString &row : rows) {
        const int tick = row.section(QLatin1Char(','), 0, 0).toInt();
        QCOMPARE(lines.value(tick), row);
    }
    QCOMPARE(QString::fromLatin1(run.err).trimmed(), summary);
}

void TraceTest::replayFromFileSkipsCommentsAndDoesNotRepeat()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("quiet.txt"),
                                   "# a quiet room\r\n511\r\n\r\n  512  \r\n# end\r\n-");
    QVERIFY(!path.isEmpty());

    const Run run = runTrace({"replay", path});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("tick,raw,filtered,baseline,output,motion,alert\n"
                                 "1,511,511,511,511,0,0\n"
                                 "2,512,511,511,511,0,0\n"
                                 "3,9999,,511,9999,0,0\n"));
}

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
    QCOMPARE(lines.size(), 200);
    int samples = 0;
    uint first = 0;
    QVERIFY2(isInScriptOrder(lines, samples, first), qPrintable(lines.join(QLatin1Char(' '))));
    // Reports queue on the device, so a late tick still gets its report;
    // the open's drain read may have taken the first.
    QVERIFY2(samples >= 150, qPrintable(QString::number(samples)));
    QVERIFY2(first <= 1001, qPrintable(QString::number(first)));
}

void TraceTest::recordUntilInterrupted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scriptPath = writeFile(dir, QStringLiteral("quiet.txt"), "511\n");
    QVERIFY(!scriptPath.isEmpty());
    const QString out = dir.filePath(QStringLiteral("recording.txt"));

    QProcess process;
    process.setProcessEnvironment(simulatedSensorEnvironment(scriptPath));
    process.start(traceBinary(), {"record", "--out", out});
    QVERIFY(process.waitForStarted(30000));
    // The progress line comes once a second of ticks is recorded.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("recorded"), 30000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QStringList lines = recordedSlots(out);
    QVERIFY2(lines.size() >= 100, qPrintable(QString::number(lines.size())));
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
    QVERIFY2(run.err.endsWith("kestrin-trace: no Kestrin sensor could be opened; nothing recorded\n"),
             run.err.constData());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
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
    QTest::newRow("far above 65535") << QStringList{"replay"} << QByteArray("99999999999999999999999\n")
        << "kestrin-trace: standard input:1: sample out of range 0..65535: 99999999999999999999999; nothing replayed";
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
    QTest::newRow("unknown command") << QStringList{"play"} << QByteArray()
        << "kestrin-trace: unknown command 'play' (see kestrin-trace --help)";
    QTest::newRow("record: bad seconds") << QStringList{"record", "--seconds", "0"} << QByteArray()
        << "kestrin-trace: --seconds takes a whole number of seconds from 1, got '0' (see kestrin-trace --help)";
    QTest::newRow("record: unknown option") << QStringList{"record", "--sensitivity", "3"} << QByteArray()
        << "kestrin-trace: unknown option '--sensitivity' for record (see kestrin-trace --help)";
}

void TraceTest::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    const Run run = runTrace(args, input);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromLocal8Bit(run.err), message + QLatin1Char('\n'));
    QCOMPARE(run.out, QByteArray());
}

void TraceTest::version()
{
    const Run run = runTrace({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("kestrin-trace " KESTRIN_VERSION "\n"));
}

QTEST_MAIN(TraceTest)
#include "tst_trace.moc"
