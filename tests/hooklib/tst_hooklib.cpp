// Loading of the overlay hook library by the main window. The library object
// is process-wide and loads once, so each setting runs in a process of its
// own: KESTRIN_HOOKLIB_EXPECT says whether this process should find the test
// library (tests/hooklib/CMakeLists.txt). Where it should, KESTRIN_HOOKLIB_FILE
// names the library in place of the program's own library folder; where it
// should not, the library's constructor must not have run either (no mark in
// KESTRIN_HOOK_MARK).

#include <QtTest>

#include "app/mainwindow.h"
#include "base/constants.h"
#include "platform/fake/fakeplatform.h"
#include "support/quickexit.h"
#include "support/windowinside.h"

static QStringList capturedLines;

static void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}

static QString pointerText(HookLibFunction function)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(function), 0, 16);
}

class HookLibTest : public QObject
{
    Q_OBJECT

    bool expectPresent() const { return qgetenv("KESTRIN_HOOKLIB_EXPECT") == "present"; }

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("KESTRIN_HOOKLIB_FILE"))
            hookLibrary.setFileName(qEnvironmentVariable("KESTRIN_HOOKLIB_FILE"));
        QVERIFY2(QDir::isAbsolutePath(hookLibrary.fileName()), qPrintable(hookLibrary.fileName()));
        if (!qEnvironmentVariableIsEmpty("KESTRIN_HOOK_MARK")) {
            // The library's constructor only appends to the mark: its folder
            // must be there in a fresh build too.
            const QString mark = qEnvironmentVariable("KESTRIN_HOOK_MARK");
            QVERIFY(QDir().mkpath(QFileInfo(mark).path()));
            QFile::remove(mark);
        }
    }

    void constructorResolvesAndReports()
    {
        FakePlatform platform;
        capturedLines.clear();
        qInstallMessageHandler(captureMessage);
        MainWindow w;
        qInstallMessageHandler(nullptr);

        QVERIFY2(capturedLines.size() >= 4, qPrintable(capturedLines.join('\n')));
        const bool present = expectPresent();
        QCOMPARE(inside(w).inDllMessage != nullptr, present);
        QCOMPARE(inside(w).hookIntoProcess != nullptr, present);
        QCOMPARE(inside(w).unhookFromProcess != nullptr, present);

        const QStringList expected{
            present ? QStringLiteral("HookLib?  true") : QStringLiteral("HookLib?  false"),
            QStringLiteral("InDllMessageFunction:  ") + pointerText(inside(w).inDllMessage),
            QStringLiteral("InDllHookIntoProcess:  ") + pointerText(inside(w).hookIntoProcess),
            QStringLiteral("InDllUnhookFromProcess:  ") + pointerText(inside(w).unhookFromProcess),
        };
        QCOMPARE(capturedLines.mid(0, 4), expected);
        if (!present)
            QCOMPARE(capturedLines.at(1), QStringLiteral("InDllMessageFunction:  0x0"));
        const QString mark = qEnvironmentVariable("KESTRIN_HOOK_MARK");
        if (!mark.isEmpty())
            QCOMPARE(QFile::exists(mark), present);
    }

    void testLibraryLogsCalls()
    {
        if (!expectPresent())
            QSKIP("the test library is not on the search path in this setting");
        FakePlatform platform;
        MainWindow w;
        QVERIFY(inside(w).hookIntoProcess && inside(w).unhookFromProcess && inside(w).inDllMessage);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("hook.log"));
        qputenv("KESTRIN_HOOK_LOG", QFile::encodeName(log));
        inside(w).hookIntoProcess("game.exe");
        inside(w).unhookFromProcess("editor.exe");
        inside(w).inDllMessage("hello");
        qunsetenv("KESTRIN_HOOK_LOG");
        inside(w).hookIntoProcess("unlogged.exe");

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("HookIntoProcess game.exe\n"
                                            "UnhookFromProcess editor.exe\n"
                                            "InDllMessage hello\n"));
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(HookLibTest)
#include "tst_hooklib.moc"
