#include <QtTest>

#include "alertfixture.h"
#include "base/constants.h"
#include "support/windowinside.h"

// A full-screen alert with the overlay hook library loaded (the test
// stand-in, named by KESTRIN_HOOKLIB_FILE in place of the program's own
// library folder): the library sees the hook and the release, each
// with the module name of the process in front at that moment.
class HookLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void hookAndReleaseReachLibrary();
};

static QStringList hookLog()
{
    QFile file(qEnvironmentVariable("KESTRIN_HOOK_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void HookLibraryTest::hookAndReleaseReachLibrary()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("KESTRIN_HOOK_LOG"));
    QFile::remove(qEnvironmentVariable("KESTRIN_HOOK_LOG"));
    QDir().mkpath(QFileInfo(qEnvironmentVariable("KESTRIN_HOOK_LOG")).path());

    hookLibrary.setFileName(qEnvironmentVariable("KESTRIN_HOOKLIB_FILE"));
    AlertFixture f;
    QVERIFY2(inside(f.w()).inDllMessage && inside(f.w()).hookIntoProcess && inside(f.w()).unhookFromProcess,
             "the test hook library named by KESTRIN_HOOKLIB_FILE should load");
    f.platform.fullScreen = true;
    f.platform.processName = "game";
    f.w().raiseAlert(false);
    inside(f.w()).alertHoldCount = 0;
    f.w().raiseAlert(false);
    f.platform.processName = "editor";
    f.expirePopupTimer();

    QCOMPARE(hookLog(), (QStringList{"HookIntoProcess game", "UnhookFromProcess editor"}));
    QCOMPARE(f.record.alertLines,
             (QStringList{"Full Screen or Maximized Window In Play", "dll true", "name=  game",
                          "Full Screen or Maximized Window In Play", "FullScreenHooked true", "Unhook!"}));
}

QTEST_MAIN(HookLibraryTest)
#include "hooklibrary.moc"
