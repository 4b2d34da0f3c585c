/*
 * Checks how the home folder gets opened in a file manager, and the pure helpers for sway's IPC.
 * Each row of the first test puts shell scripts into a temporary directory that is the whole PATH,
 * calls the opener, then compares three traces: the name returned, the arguments the scripts
 * logged and the lines caught by a message handler. Directory, PATH and handler are process-wide
 * or shared between rows, so each row has to leave them as it found them. The sway tests feed JSON
 * text or bytes straight to the helpers.
 */
#include <QtTest>

#include <cstring>

#include "platform/x11/filemanager.h"
#include "platform/x11/swayipc.h"

// Opening the file manager tries each means in turn: xdg-open, then gio
// open, here as stand-in programs on PATH that note their arguments and end
// with the code a row gives (no session bus: the bus's file manager is not
// there). And the pieces of sway's IPC that need no sway.
class FileManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachMeansInTurn_data();
    void eachMeansInTurn();
    void swayEmptyWorkspace_data();
    void swayEmptyWorkspace();
    void swayMessageLayout();
    void swayFocusedWorkspaceArea_data();
    void swayFocusedWorkspaceArea();

private:
    // One directory serves every row, so scripts and logs left in it would be seen by the next
    // one.
    QTemporaryDir bin;
    QByteArray savedPath;
};

namespace {

// Where recordLine stores lines. It is a global because a Qt message handler is a plain function
// pointer and can't capture the test's local list; null means nothing is recorded.
QStringList *lines = nullptr;

// Keeps only lines of one logging category, so unrelated Qt messages can't upset the exact
// comparison with the expected list.
void recordLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (lines && context.category && QByteArray(context.category) == "kestrin.alerts")
        *lines << message;
}

// A stand-in program that appends its arguments to NAME.log and ends with
// the given code.
void standIn(const QString &dir, const QString &name, int code)
{
    QFile file(dir + '/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\necho \"$*\" >>\"%1/%2.log\"\nexit %3\n").arg(dir, name).arg(code).toUtf8());
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Returns the logged arguments without the final newline. A missing log and an empty one both give
// an empty string, which callers read as "has not run".
QString ranWith(const QString &dir, const QString &name)
{
    QFile log(dir + '/' + name + ".log");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
}

} // namespace

void FileManagerTest::init()
{
    savedPath = qgetenv("PATH");
    QVERIFY(bin.isValid());
    // PATH is replaced, not extended, so a real xdg-open or gio on the machine can't be found.
    qputenv("PATH", QFile::encodeName(bin.path()));
    QLoggingCategory::setFilterRules(QStringLiteral("kestrin.alerts.debug=true"));
}

void FileManagerTest::cleanup()
{
    qputenv("PATH", savedPath);
    // The list is a local of the test that has just ended, so the pointer must not outlive it.
    // cleanup() also runs after a failed check.
    lines = nullptr;
    qInstallMessageHandler(nullptr);
}

void FileManagerTest::eachMeansInTurn_data()
{
    QTest::addColumn<int>("xdgOpen");   // its exit code; -1: not installed
    QTest::addColumn<int>("gio");
    QTest::addColumn<QString>("means"); // the first started; empty: none
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QStringList>("said");
    const QString none;
    QTest::newRow("xdg-open opens it") << 0 << 0 << "xdg-open" << QStringList{"xdg-open"} << QStringList{};
    // The name returned is the first program started, not the one that succeeded: xdg-open ends
    // with 3, gio then opens the folder, and "xdg-open" is still expected.
    QTest::newRow("xdg-open fails, gio open opens it")
        << 3 << 0 << "xdg-open" << QStringList{"xdg-open", "gio"}
        << QStringList{"File manager by xdg-open failed: ended with code 3", "Window switch: file manager by gio open"};
    QTest::newRow("no xdg-open: gio open") << -1 << 0 << "gio open" << QStringList{"gio"} << QStringList{};
    QTest::newRow("both fail: said")
        << 4 << 2 << "xdg-open" << QStringList{"xdg-open", "gio"}
        << QStringList{"File manager by xdg-open failed: ended with code 4", "Window switch: file manager by gio open",
                       "File manager by gio open failed: ended with code 2",
                       "Window switch: no file manager opened: xdg-open (ended with code 4); gio open (ended with code 2)"};
    // A program that isn't installed is left out of the closing summary, which names xdg-open
    // alone.
    QTest::newRow("xdg-open fails, no gio")
        << 1 << -1 << "xdg-open" << QStringList{"xdg-open"}
        << QStringList{"File manager by xdg-open failed: ended with code 1",
                       "Window switch: no file manager opened: xdg-open (ended with code 1)"};
    QTest::newRow("nothing there: nothing said") << -1 << -1 << none << QStringList{} << QStringList{};
}

void FileManagerTest::eachMeansInTurn()
{
    QFETCH(int, xdgOpen);
    QFETCH(int, gio);
    QFETCH(QString, means);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, said);
    if (xdgOpen >= 0)
        standIn(bin.path(), QStringLiteral("xdg-open"), xdgOpen);
    if (gio >= 0)
        standIn(bin.path(), QStringLiteral("gio"), gio);
    QStringList seen;
    lines = &seen;
    qInstallMessageHandler(recordLine);

    const char *started = openFileManagerOnHome();
    QCOMPARE(QString::fromLatin1(started), means);
    // The last one tried has ended, or the last line is said.
    const QString last = ran.isEmpty() ? QString() : ran.last();
    QTRY_VERIFY_WITH_TIMEOUT(last.isEmpty() || !ranWith(bin.path(), last).isEmpty(), 20000);
    // A script writes its log before its exit code can be noticed, so the lines about a failure
    // need a wait of their own.
    if (!said.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), said.size(), 20000);
    QTest::qWait(200); // nothing more follows
    QCOMPARE(seen, said);
    const QString home = QDir::homePath();
    for (const QString &program : {QStringLiteral("xdg-open"), QStringLiteral("gio")}) {
        // A program outside the expected list must have left no log, which shows that the chain
        // stops at the first success.
        const QString args = ranWith(bin.path(), program);
        if (!ran.contains(program))
            QVERIFY2(args.isEmpty(), qPrintable(program + " ran: " + args));
        else
            QCOMPARE(args, program == "gio" ? "open " + home : home);
    }
    // A leftover script would count as installed in a row with -1, and a leftover log would be
    // appended to.
    QFile::remove(bin.path() + "/xdg-open");
    QFile::remove(bin.path() + "/gio");
    QFile::remove(bin.path() + "/xdg-open.log");
    QFile::remove(bin.path() + "/gio.log");
}

void FileManagerTest::swayEmptyWorkspace_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("number");
    // The lowest gap wins, not the highest number plus one: 1, 2 and 4 in use give 3.
    QTest::newRow("the first free") << QByteArray(R"([{"num":1},{"num":2},{"num":4}])") << 3;
    QTest::newRow("one in use") << QByteArray(R"([{"num":1,"name":"1"}])") << 2;
    QTest::newRow("named workspaces have no number") << QByteArray(R"([{"num":-1,"name":"mail"},{"num":1}])") << 2;
    QTest::newRow("1 free") << QByteArray(R"([{"num":2}])") << 1;
    // 0 stands for "no number found", as real numbers start at 1 here.
    QTest::newRow("not a list") << QByteArray(R"({"error":"x"})") << 0;
    QTest::newRow("no answer") << QByteArray() << 0;
}

void FileManagerTest::swayEmptyWorkspace()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, number);
    // The leading :: is needed because the test slot has the same name and would otherwise be
    // found first.
    QCOMPARE(::swayEmptyWorkspace(QJsonDocument::fromJson(answer)), number);
}

void FileManagerTest::swayMessageLayout()
{
    const QByteArray message = swayMessage(1, "ab");
    QCOMPARE(message.size(), 6 + 4 + 4 + 2);
    QCOMPARE(message.left(6), QByteArray("i3-ipc"));
    quint32 length = 0;
    quint32 type = 0;
    // Copied out with memcpy because offset 6 is not aligned for a 32-bit read. Both fields are in
    // the machine's own byte order.
    std::memcpy(&length, message.constData() + 6, 4);
    std::memcpy(&type, message.constData() + 10, 4);
    // The length counts the payload alone: 2 for "ab", not the 16 bytes of the whole message.
    QCOMPARE(length, quint32(2));
    QCOMPARE(type, quint32(1));
    QCOMPARE(message.mid(14), QByteArray("ab"));
}

void FileManagerTest::swayFocusedWorkspaceArea_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<int>>("area"); // empty: none
    // The unfocused workspace comes first in the list, so simply taking the first entry would
    // fail.
    QTest::newRow("the focused one's")
        << QByteArray(R"([{"focused":false,"rect":{"x":1920,"y":0,"width":1280,"height":1000}},)"
                      R"({"focused":true,"rect":{"x":0,"y":0,"width":1920,"height":1056}}])")
        << QList<int>{0, 0, 1920, 1056};
    QTest::newRow("none focused") << QByteArray(R"([{"focused":false,"rect":{"x":0,"y":0,"width":1,"height":1}}])")
                                  << QList<int>{};
    QTest::newRow("empty rectangle") << QByteArray(R"([{"focused":true,"rect":{"x":0,"y":0,"width":0,"height":0}}])")
                                     << QList<int>{};
    QTest::newRow("no answer") << QByteArray() << QList<int>{};
}

void FileManagerTest::swayFocusedWorkspaceArea()
{
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, area);
    // No expected area holds a negative number, so a value the helper forgot to set shows up in
    // the comparison.
    int x = -1, y = -1, width = -1, height = -1;
    const bool found = ::swayFocusedWorkspaceArea(QJsonDocument::fromJson(answer), x, y, width, height);
    QCOMPARE(found, !area.isEmpty());
    if (found)
        QCOMPARE((QList<int>{x, y, width, height}), area);
}

QTEST_GUILESS_MAIN(FileManagerTest)
#include "tst_filemanager.moc"
