// Starting at login: the autostart entry's place, its round trip, what its
// Exec line says for programs found on PATH or not (quoted by the Desktop
// Entry rules), entries the desktop would ignore, and a folder that cannot
// be written.

#include <QtTest>

#include "app/autostart.h"

namespace {

// A file that cannot be opened reads as empty, so a missing entry shows up as a mismatch in the
// caller's comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the first line that starts with Exec=, key included and line end left off, or an empty
// array if there is none. A TryExec= line does not match, because the key must open the line.
QByteArray execLine(const QByteArray &entry)
{
    for (const QByteArray &line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return line;
    return QByteArray();
}

// A program file of its own, in a folder whose name may need quoting.
QString makeProgram(const QString &folder)
{
    // mkpath makes the parent folders too and succeeds when the folder is already there, so
    // several tests can ask for the same "bin".
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/kestrin-control");
    QFile file(program);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\n");
        file.close();
        // A PATH search passes over files without an execute bit, so the "found on PATH" row
        // depends on this.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    return program;
}

} // namespace

// The temporary folder lasts for the whole run, while the entry and PATH are reset around each
// test function and each data row.
class AutostartTest : public QObject
{
    Q_OBJECT

private slots:
    // Run by hand too, the test never touches the real autostart folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("xdg-config")))); }

    void init()
    {
        // Removing an entry that is not there just returns false, so the first test needs no
        // special case.
        QFile::remove(autostartFilePath());
        savedPath = qgetenv("PATH");
    }
    // Runs after a failed check as well, so a PATH changed by one execLine row does not reach the
    // next.
    void cleanup() { qputenv("PATH", savedPath); }

    void placeFollowsXdgConfigHome()
    {
        QCOMPARE(autostartFilePath(),
                 QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart/kestrin-control.desktop"));
    }

    void roundTrip()
    {
        // This folder is not put on PATH, so the entry has to carry the program's full path.
        const QString program = makeProgram(dir.filePath(QStringLiteral("bin")));
        QVERIFY(!autostartEnabled());
        QVERIFY(setAutostartEnabled(true, program));
        QVERIFY(autostartEnabled());

        // The packaged entry, started hidden.
        const QByteArray entry = readAll(autostartFilePath());
        QFile packaged(QStringLiteral("%1/packaging/kestrin-control-autostart.desktop")
                           .arg(QFile::decodeName(qgetenv("KESTRIN_SOURCE_DIR"))));
        // Needs KESTRIN_SOURCE_DIR: without it the path begins at /packaging and the open fails
        // here.
        QVERIFY(packaged.open(QIODevice::ReadOnly));
        QByteArray expected = packaged.readAll();
        // The Exec line is the one permitted difference from the packaged file. The path goes in
        // unquoted, which holds while the temporary folder's own name needs no quoting.
        expected.replace("Exec=kestrin-control --hidden", "Exec=" + program.toUtf8() + " --hidden");
        QCOMPARE(entry, expected);
        QVERIFY(entry.contains("Comment=Start Kestrin Control in the system tray at login\n"));

        // Writing twice is harmless; removing twice as well.
        QVERIFY(setAutostartEnabled(true, program));
        QVERIFY(setAutostartEnabled(false, program));
        QVERIFY(!QFile::exists(autostartFilePath()));
        QVERIFY(!autostartEnabled());
        QVERIFY(setAutostartEnabled(false, program));
    }

    void execLine_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QByteArray>("expected"); // %1 is the temporary folder
        QTest::newRow("found on PATH") << "bin" << true << QByteArray("Exec=kestrin-control --hidden");
        QTest::newRow("not on PATH") << "bin" << false << QByteArray("Exec=%1/bin/kestrin-control --hidden");
        // The quotes enclose the program path alone; --hidden stays a separate argument.
        QTest::newRow("space") << "my programs" << false
                               << QByteArray("Exec=\"%1/my programs/kestrin-control\" --hidden");
        // Two layers of escaping add up. Inside quotes, $ becomes \$; the string rule of the entry
        // file then doubles that backslash, giving \\$ in the file. The backtick and the double
        // quote go the same way, and the C++ literal doubles each backslash once more.
        QTest::newRow("reserved characters") << "a$b`c\"d" << false
                                             << QByteArray("Exec=\"%1/a\\\\$b\\\\`c\\\\\"d/kestrin-control\" --hidden");
        // A single % would begin a field code such as %f, so it is written as %%. It does not call
        // for quotes.
        QTest::newRow("percent") << "100%" << false << QByteArray("Exec=%1/100%%/kestrin-control --hidden");
    }
    void execLine()
    {
        QFETCH(QString, folder);
        QFETCH(bool, onPath);
        QFETCH(QByteArray, expected);
        const QString program = makeProgram(dir.filePath(folder));
        // PATH holds one folder only: the program's own, or "none", which is never created. A copy
        // installed on the machine therefore cannot change the result.
        qputenv("PATH", QFile::encodeName(onPath ? QFileInfo(program).path() : dir.filePath(QStringLiteral("none"))));
        // Done at run time, since the temporary folder's name differs from run to run. In the
        // percent row only the leading %1 matches; the %% after 100 is left alone.
        expected.replace("%1", QFile::encodeName(dir.path()));
        // The :: picks the free function; the plain name would be this test slot, which takes no
        // argument.
        QCOMPARE(::execLine(autostartEntry(program)), expected);
    }

    // The desktop accepts what is written.
    void entryValidates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        const QString program = makeProgram(dir.filePath(QStringLiteral("my programs")));
        QVERIFY(setAutostartEnabled(true, program));
        QProcess validate;
        validate.start(validator, {autostartFilePath()});
        // Also false when the validator could not be started, so the exit code below belongs to a
        // finished run.
        QVERIFY(validate.waitForFinished(60000));
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    }

    // Entries that the desktop would not start count as off; ticking the
    // entry then writes a working one.
    void switchedOffEntry_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Hidden") << QByteArray("Hidden=true");
        QTest::newRow("GNOME switch") << QByteArray("X-GNOME-Autostart-enabled=false");
    }
    void switchedOffEntry()
    {
        QFETCH(QByteArray, line);
        // The entry is written by hand here, so its folder must be made first; init() removes only
        // the file.
        QDir().mkpath(QFileInfo(autostartFilePath()).path());
        QFile file(autostartFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Apart from the added line this is a startable entry, so that line alone must make it
        // count as off.
        file.write("[Desktop Entry]\nType=Application\nExec=kestrin-control\n" + line + "\n");
        file.close();
        QVERIFY(!autostartEnabled());
        QVERIFY(setAutostartEnabled(true, makeProgram(dir.filePath(QStringLiteral("bin")))));
        // Holds only if the old switch-off line is gone from the file, not merely joined by a new
        // Exec line.
        QVERIFY(autostartEnabled());
    }

    void unwritableFolder()
    {
        const QString blocked = dir.filePath(QStringLiteral("config/autostart/kestrin-control.desktop"));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        // A plain file takes the place of the autostart folder. Unlike a read-only folder, this
        // stops root too, so the test gives the same result whichever user runs it.
        QFile blocker(dir.filePath(QStringLiteral("config/autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!setAutostartEnabled(true, makeProgram(dir.filePath(QStringLiteral("bin"))), blocked));
        QVERIFY(!autostartEnabled(blocked));
    }

private:
    QTemporaryDir dir;
    QByteArray savedPath;
};

// A core application is enough here: no test opens a window, so no display is needed.
QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
