// The program's log lines: every debug, info and warning line of its
// sources is in one of its "kestrin.*" categories (so a line outside them
// fails here), and how it is started decides which are written. As a
// person starts it, its warnings and notes only; all of them with
// --verbose or with QT_LOGGING_RULES="kestrin.*.debug=true"; none with
// "kestrin.*=false", which wins over --verbose; and the lines carry no
// category prefix. Each start is a child process set up as the program's
// main does it.

#include <QtTest>

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include "app/commandline.h"
#include "base/logging.h"

namespace {

using Category = const QLoggingCategory &(*)();
// The category macros define functions, so this table holds pointers to them, and writeEveryKind()
// and every() walk the same list. A category left out here is neither written by the child nor
// expected by the parent, so written() would pass without covering it.
const Category categories[] = {lcApp, lcSensor, lcSensorRead, lcDetect, lcAlerts, lcPanel};

// The child: the program's start up to its application object, then one
// line of each kind in each category.
int writeEveryKind(int argc, char *argv[])
{
    installMessagePattern();
    const CommandLine commandLine = parseCommandLine(argc, argv);
    // A command line that is answered on the spot ends the child before any log line, with the
    // exit code that written() checks.
    if (commandLine.answered)
        return commandLine.exitCode;
    applyLogVerbosity(commandLine.verbose);
    QCoreApplication app(argc, argv);
    for (Category category : categories) {
        const QString name = QString::fromLatin1(category().categoryName());
        // The macro calls category() itself, so a function pointer serves as well as a category's
        // name. noquote() keeps quotation marks off the QString, so the line matches the plain
        // text that every() builds.
        qCDebug(category).noquote() << "debug" << name;
        qCInfo(category).noquote() << "info" << name;
        qCWarning(category).noquote() << "warning" << name;
    }
    return 0;
}

// The lines of the given kinds, in every category but those left out.
QStringList every(const QStringList &kinds, const QStringList &except = {})
{
    QStringList lines;
    for (Category category : categories) {
        const QString name = QString::fromLatin1(category().categoryName());
        if (except.contains(name))
            continue;
        for (const QString &kind : kinds)
            lines << kind + QLatin1Char(' ') + name;
    }
    // written() sorts the child's output the same way, so the comparison ignores order but still
    // catches a missing, extra or doubled line.
    lines.sort();
    return lines;
}

// The program's sources, file by file.
QMap<QString, QString> programSources()
{
    const QString top = qEnvironmentVariable("KESTRIN_SOURCE_DIR");
    QMap<QString, QString> sources;
    // The tests folder is not walked, so the patterns and sample texts in this file are not taken
    // for log lines. The keys are paths relative to the top folder, such as base/logging.h, which
    // everyLineInACategory() looks up.
    for (const char *folder : {"app", "base", "sensor", "detect", "alerts", "panel", "platform"}) {
        QDirIterator it(top + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                sources.insert(QDir(top).relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
        }
    }
    return sources;
}

int lineOf(const QString &text, int offset)
{
    return text.leftRef(offset).count(QLatin1Char('\n')) + 1;
}

} // namespace

// The source checks search the text that initTestCase() loads once into sources; Qt Test runs none
// of them if that step fails. written() does not use the sources: it starts this same executable
// again as a child and compares what it writes.
class LoggingTest : public QObject
{
    Q_OBJECT

    QMap<QString, QString> sources;

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("KESTRIN_SOURCE_DIR"), "KESTRIN_SOURCE_DIR names the source tree");
        sources = programSources();
        // A wrong folder gives an empty or nearly empty map, which is reported here rather than as
        // puzzling failures later.
        QVERIFY2(sources.size() > 50, qPrintable(QStringLiteral("found only %1 source files").arg(sources.size())));
    }

    // A line through Qt's default category (qDebug(), qWarning(), ...)
    // escapes the program's rules; a category of its own outside
    // "kestrin." too.
    void everyLineInACategory()
    {
        // The lookbehind passes over longer names ending in these words and calls made through a
        // dot, an arrow or a scope. qCDebug( does not match, since a C follows its q. The text is
        // searched as it is, so a call written out in a comment counts too.
        const QRegularExpression bare(QStringLiteral("(?<![\\w.>:])q(Debug|Info|Warning|Critical)\\s*\\("));
        // Captures the kind and the category, then wants a non-empty string literal streamed
        // before the first semicolon. [^;] matches line breaks too, so a statement spread over
        // several lines is found, while one that streams only variables is not counted.
        const QRegularExpression inCategory(
            QStringLiteral("qC(Debug|Info|Warning|Critical)\\((\\w+)\\)[^;]*?<<\\s*\"[^\"]"));
        const QRegularExpression declared(QStringLiteral("Q_DECLARE_LOGGING_CATEGORY\\((\\w+)\\)"));
        const QRegularExpression defined(QStringLiteral("Q_LOGGING_CATEGORY\\((\\w+),\\s*\"([^\"]*)\""));
        QStringList outside;
        QSet<QString> names;
        // The names allowed are read from the header's declarations, not from the table above, so
        // a newly declared category is accepted here at once.
        for (auto it = declared.globalMatch(sources.value(QStringLiteral("base/logging.h"))); it.hasNext();)
            names.insert(it.next().captured(1));
        QVERIFY(!names.isEmpty());
        int lines = 0;
        int debugLines = 0;
        for (auto file = sources.cbegin(); file != sources.cend(); ++file) {
            for (auto it = bare.globalMatch(file.value()); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                outside << QStringLiteral("%1:%2: %3").arg(file.key()).arg(lineOf(file.value(), m.capturedStart())).arg(m.captured());
            }
            for (auto it = inCategory.globalMatch(file.value()); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                ++lines;
                debugLines += m.captured(1) == QLatin1String("Debug");
                if (!names.contains(m.captured(2)))
                    outside << QStringLiteral("%1:%2: category %3 is not one of base/logging.h")
                                   .arg(file.key()).arg(lineOf(file.value(), m.capturedStart())).arg(m.captured(2));
            }
            // Looks at the category's string, not its C++ name: a string outside the prefix would
            // not be reached by rules such as kestrin.*=false.
            for (auto it = defined.globalMatch(file.value()); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (!m.captured(2).startsWith(QLatin1String("kestrin.")))
                    outside << QStringLiteral("%1: category %2 \"%3\" is outside \"kestrin.\"")
                                   .arg(file.key(), m.captured(1), m.captured(2));
            }
        }
        // Offending places are gathered over the whole tree first, so one run lists them together.
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
        // These minimums keep the check from passing emptily: if the pattern stopped matching the
        // way lines are written, nothing would be found outside the categories either.
        QVERIFY2(lines > 30, qPrintable(QStringLiteral("found only %1 log lines in the sources").arg(lines)));
        QVERIFY2(debugLines > 20, qPrintable(QStringLiteral("found only %1 debug lines in the sources").arg(debugLines)));
    }

    // Lines a person or a test reads: the debug ones written only when
    // asked for, the others always.
    void namedLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        for (const char *text : {"HookLib? ", "Feature Report", "image file opened!", "QPixmap saved",
                                 "Full Screen or Maximized Window In Play", "dll true", "name= ", "Unhook!"})
            QTest::newRow(text) << "Debug" << QString::fromLatin1(text);
        QTest::newRow("settings file damaged:") << "Warning" << "settings file damaged:";
        QTest::newRow("Over a full-screen window the warning is")
            << "Info" << "Over a full-screen window the warning is";
    }

    void namedLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The literal must begin with the text, as the pattern has it right after the opening
        // quote. Without escape() the question mark in "HookLib? " would make the b optional
        // instead of standing for itself.
        const QRegularExpression line(QStringLiteral("qC%1\\(\\w+\\)[^;]*?<<\\s*\"%2")
                                          .arg(kind, QRegularExpression::escape(text)));
        QStringList found;
        // Counts files, not lines: a text logged twice in one file is still found once, while the
        // same text in two files fails.
        for (auto file = sources.cbegin(); file != sources.cend(); ++file)
            if (line.match(file.value()).hasMatch())
                found << file.key();
        QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("\"%1\" as a %2 line in %3 files: %4")
                                                   .arg(text, kind.toLower()).arg(found.size()).arg(found.join(QLatin1Char(' ')))));
    }

    void written_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QStringList>("lines");
        const QStringList all{QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning")};
        // With six categories, two kinds make 12 expected lines here and three kinds make 18 with
        // --verbose. Leaving out one category in the last row takes away its three lines, which
        // leaves 15.
        QTest::newRow("as a person starts it") << QString() << false << every({"info", "warning"});
        QTest::newRow("--verbose") << QString() << true << every(all);
        QTest::newRow("kestrin.*.debug=true") << "kestrin.*.debug=true" << false << every(all);
        QTest::newRow("kestrin.*=false beside --verbose") << "kestrin.*=false" << true << QStringList();
        QTest::newRow("kestrin.sensor.read=false beside --verbose")
            << "kestrin.sensor.read=false" << true << every(all, {"kestrin.sensor.read"});
    }

    void written()
    {
        QFETCH(QString, rules);
        QFETCH(bool, verbose);
        QFETCH(QStringList, lines);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings inherited from whoever runs the tests would change which lines appear or how
        // they look. The rules are set again below only for rows that have some.
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN"})
            environment.remove(QString::fromLatin1(name));
        // Makes main() in the child take the writeEveryKind() path instead of running the tests
        // again.
        environment.insert(QStringLiteral("KESTRIN_LOG_CHILD"), QStringLiteral("1"));
        // Without this Qt may send messages to a system log when stderr is not a console, and the
        // pipe read below would stay empty.
        environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    verbose ? QStringList{QStringLiteral("--verbose")} : QStringList());
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(err));
        // Dropping empty parts removes the one after the last newline, and turns empty output into
        // an empty list, as the row that expects no lines needs.
        QStringList written = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        written.sort();
        QCOMPARE(written, lines);
    }
};

int main(int argc, char *argv[])
{
    // Decided before anything else, because writeEveryKind() creates its own application object
    // and a process may have only one at a time. It also keeps --verbose away from Qt Test's own
    // argument parsing.
    if (qEnvironmentVariableIsSet("KESTRIN_LOG_CHILD"))
        return writeEveryKind(argc, argv);
    QCoreApplication app(argc, argv);
    LoggingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
