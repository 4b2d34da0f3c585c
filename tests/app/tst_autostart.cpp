// Starting at login: the autostart entry's place, its round trip, what its
// Exec line says for programs found on PATH or not (quoted by the Desktop
// Entry rules) and which program an entry found there starts, entries the
// desktop would ignore, a link or a FIFO in the entry's place, and a folder
// that cannot be written.

#include <QtTest>

#include <sys/stat.h>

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

void writeEntry(const QByteArray &content)
{
    QDir().mkpath(QFileInfo(autostartFilePath()).path());
    QFile file(autostartFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// What is at a path, without following a link: 'f' a regular file, 'p' a
// FIFO, 'l' a link, '-' nothing.
char kindAt(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return '-';
    return S_ISREG(info.st_mode) ? 'f' : S_ISFIFO(info.st_mode) ? 'p' : S_ISLNK(info.st_mode) ? 'l' : '?';
}

} // namespace

Q_DECLARE_METATYPE(AutostartTarget)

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
        QTest::newRow("space") << "my programs" << false
                               << QByteArray("Exec=\"%1/my programs/kestrin-control\" --hidden");
        QTest::newRow("reserved characters") << "a$b`c\"d" << false
                                             << QByteArray("Exec=\"%1/a\\\\$b\\\\`c\\\\\"d/kestrin-control\" --hidden");
        QTest::newRow("percent") << "100%" << false << QByteArray("Exec=%1/100%%/kestrin-control --hidden");
    }
    void execLine()
    {
        QFETCH(QString, folder);
        QFETCH(bool, onPath);
        QFETCH(QByteArray, expected);
        const QString program = makeProgram(dir.filePath(folder));
        qputenv("PATH", QFile::encodeName(onPath ? QFileInfo(program).path() : dir.filePath(QStringLiteral("none"))));
        expected.replace("%1", QFile::encodeName(dir.path()));
        QCOMPARE(::execLine(autostartEntry(program)), expected);

        // Read back, the entry names this very program.
        QVERIFY(setAutostartEnabled(true, program));
        QCOMPARE(autostartTarget(program), AutostartTarget::ThisProgram);
        QVERIFY(autostartStartsProgram(program));
    }

    // Which program an entry found at start would start, for the program
    // running from "bin": the tick shows only where that is this one (or
    // a command of the user's own), and one whose program is gone is
    // written anew for this one.
    void entryTarget_data()
    {
        QTest::addColumn<QByteArray>("exec"); // %1 is the temporary folder
        QTest::addColumn<QString>("path");    // PATH, folders under the temporary one
        QTest::addColumn<AutostartTarget>("target");
        QTest::newRow("this program by path") << QByteArray("%1/bin/kestrin-control --hidden") << "none"
                                              << AutostartTarget::ThisProgram;
        QTest::newRow("this program by name") << QByteArray("kestrin-control --hidden") << "bin"
                                              << AutostartTarget::ThisProgram;
        QTest::newRow("by name, another copy first on PATH") << QByteArray("kestrin-control --hidden") << "other:bin"
                                                             << AutostartTarget::OtherCopy;
        QTest::newRow("a build folder's copy") << QByteArray("%1/other/kestrin-control --hidden") << "bin"
                                               << AutostartTarget::OtherCopy;
        QTest::newRow("a build folder since removed") << QByteArray("%1/gone/build/kestrin-control --hidden") << "bin"
                                                      << AutostartTarget::MissingProgram;
        QTest::newRow("by name, uninstalled") << QByteArray("kestrin-control --hidden") << "none"
                                              << AutostartTarget::MissingProgram;
        QTest::newRow("quoted, with a space") << QByteArray("\"%1/my programs/kestrin-control\" --hidden") << "bin"
                                              << AutostartTarget::OtherCopy;
        QTest::newRow("a wrapper of the user's") << QByteArray("%1/wrapper --hidden") << "none"
                                                 << AutostartTarget::OtherCommand;
        QTest::newRow("no Exec") << QByteArray() << "bin" << AutostartTarget::MissingProgram;
    }
    void entryTarget()
    {
        QFETCH(QByteArray, exec);
        QFETCH(QString, path);
        QFETCH(AutostartTarget, target);
        const QString program = makeProgram(dir.filePath(QStringLiteral("bin")));
        makeProgram(dir.filePath(QStringLiteral("other")));
        makeProgram(dir.filePath(QStringLiteral("my programs")));
        QFile::remove(dir.filePath(QStringLiteral("wrapper")));
        QVERIFY(QFile::copy(program, dir.filePath(QStringLiteral("wrapper"))));
        QStringList folders;
        for (const QString &folder : path.split(QLatin1Char(':')))
            folders << dir.filePath(folder);
        qputenv("PATH", QFile::encodeName(folders.join(QLatin1Char(':'))));
        exec.replace("%1", QFile::encodeName(dir.path()));
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Kestrin Control\n"
            + (exec.isEmpty() ? QByteArray() : "Exec=" + exec + "\n");
        writeEntry(entry);

        QCOMPARE(autostartTarget(program), target);
        QCOMPARE(autostartStartsProgram(program),
                 target == AutostartTarget::ThisProgram || target == AutostartTarget::OtherCommand);

        // At start, only an entry whose program is gone is written anew.
        const AutostartTarget after = target == AutostartTarget::MissingProgram ? AutostartTarget::ThisProgram : target;
        QCOMPARE(repairAutostart(program), after);
        if (target == AutostartTarget::MissingProgram)
            QCOMPARE(readAll(autostartFilePath()), autostartEntry(program));
        else
            QCOMPARE(readAll(autostartFilePath()), entry);
    }

    // Whatever is at the entry's place is replaced by the entry, never
    // written through: a link's target stays as it was (or absent), and
    // a FIFO is not opened.
    void replacesWhatIsThere_data()
    {
        QTest::addColumn<char>("kind");
        QTest::addColumn<QByteArray>("target"); // the link's target's content, empty for none
        QTest::newRow("dangling link") << 'l' << QByteArray();
        QTest::newRow("link to another file") << 'l' << QByteArray("[Desktop Entry]\nExec=something-else\n");
        QTest::newRow("FIFO") << 'p' << QByteArray();
    }
    void replacesWhatIsThere()
    {
        QFETCH(char, kind);
        QFETCH(QByteArray, target);
        const QString entry = autostartFilePath();
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/kestrin-control.desktop"));
        QDir().mkpath(QFileInfo(entry).path());
        QDir().mkpath(QFileInfo(elsewhere).path());
        QFile::remove(elsewhere);
        if (!target.isEmpty()) {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(target);
        }
        if (kind == 'l')
            QVERIFY(QFile::link(elsewhere, entry));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        const QString program = makeProgram(dir.filePath(QStringLiteral("bin")));

        QCOMPARE(autostartEnabled(), !target.isEmpty());
        QVERIFY(setAutostartEnabled(true, program));
        QCOMPARE(kindAt(entry), 'f');
        QCOMPARE(readAll(entry), autostartEntry(program));
        QCOMPARE(kindAt(elsewhere), target.isEmpty() ? '-' : 'f');
        QCOMPARE(readAll(elsewhere), target);
        QCOMPARE(autostartTarget(program), AutostartTarget::ThisProgram);

        // Unticked, a dangling link goes too.
        QFile::remove(entry);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), entry));
        QVERIFY(setAutostartEnabled(false, program));
        QCOMPARE(kindAt(entry), '-');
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
