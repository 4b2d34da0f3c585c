/*
 * Checks SettingsKeeper on its own, without a window: how it reads a store or the defaults into
 * its record, how it writes the record to disk, and what it does with a store that is locked,
 * damaged, too large or no file at all. A typical test prepares the store, reads it through a
 * keeper and compares the record as one line of text. An fsync() defined here takes the C
 * library's place in the whole program and shares two variables with saveIsSyncedToDisk(), which
 * uses them to watch the syncs and make them fail. Keepers stand in inner blocks where a check
 * depends on them being gone.
 */
#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/quickexit.h"
#include "panel/settingskeeper.h"
#include "testwindow.h"

namespace {

// What fsync was asked to sync (the path of each file), and the error it is
// made to give (0 for none).
QStringList fsyncedPaths;
// Works on every fsync in the process, so whoever sets it has to put it back to 0 right after the
// call it is meant for.
int fsyncError = 0;

} // namespace

// The test program's own fsync, ahead of the C library's: it notes the
// path, then fails or passes the call on.
extern "C" int fsync(int fd) noexcept
{
    // The entry under /proc/self/fd is a link to the file open as fd. Its name is 14 characters
    // and a number of at most 11, so 64 bytes are plenty.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink() does not terminate the string, so its result is used as the length. On failure it
    // is -1, which becomes 0 and notes an empty path, as a negative length would make Qt look for
    // a terminator that is not there.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    fsyncedPaths << QString::fromLocal8Bit(target, n > 0 ? int(n) : 0);
    // The path has been noted by now, so a sync that is made to fail is still on the list. Callers
    // read the reason from errno, as with the system's own function.
    if (fsyncError) {
        errno = fsyncError;
        return -1;
    }
    // RTLD_NEXT finds the definition after this one, the C library's; calling fsync() by name
    // would come back here without end. The lookup is done once and kept.
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

// The twelve keys a complete store must have, in the order of recordText(). Where they are
// compared with the keys of a QMap they are sorted first, as the map gives its keys sorted.
const QStringList storeKeys = {
    "alertEnabled", "popupEnabled", "soundEnabled", "windowSwitchEnabled", "popupOpacity", "popupSize",
    "userPopupLocation", "popupDisplayTime", "userPopupImage", "alertHoldWindow", "kestrinSensitivity",
    "kestrinTrigLevel"};

// The record as "key=value" words in the store's order.
QString recordText(const SettingsKeeper &k)
{
    // The texts are compared as whole strings, so the order of the fields here has to be that of
    // defaultRecord and filledRecord; for example popupDisplayTime comes before userPopupImage.
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{
        "alertEnabled=" + b(k.alertEnabled),
        "popupEnabled=" + b(k.popupEnabled),
        "soundEnabled=" + b(k.soundEnabled),
        "windowSwitchEnabled=" + b(k.windowSwitchEnabled),
        "popupOpacity=" + QString::number(k.popupOpacity),
        "popupSize=" + QString::number(k.popupSize),
        "userPopupLocation=" + QString::number(k.userPopupLocation),
        "popupDisplayTime=" + QString::number(k.popupDisplayTime),
        "userPopupImage=" + QString::number(k.userPopupImage),
        "alertHoldWindow=" + QString::number(k.alertHoldWindow),
        "kestrinSensitivity=" + QString::number(k.kestrinSensitivity),
        "kestrinTrigLevel=" + QString::number(k.kestrinTrigLevel),
    }.join(' ');
}

// Also the base that defaultsBut() edits, so it must stay a list of "field=value" words with
// single spaces between them.
const QString defaultRecord = QStringLiteral(
    "alertEnabled=true popupEnabled=true soundEnabled=false windowSwitchEnabled=false popupOpacity=60 "
    "popupSize=20 userPopupLocation=1 popupDisplayTime=3 userPopupImage=0 alertHoldWindow=10 "
    "kestrinSensitivity=25 kestrinTrigLevel=50");

// The default record but for the fields given ("field=value" words).
QString defaultsBut(const QString &changes)
{
    QStringList fields = defaultRecord.split(' ');
    for (const QString &change : changes.split(' ', Qt::SkipEmptyParts)) {
        // The name is matched together with its "=", so that one field cannot match another that
        // merely begins the same. For "popupOpacity=80" it is "popupOpacity=", which replaces the
        // word "popupOpacity=60" in place and leaves the order as it was. A name that is not in
        // the record changes nothing.
        const QString name = change.section('=', 0, 0) + '=';
        for (QString &field : fields) {
            if (field.startsWith(name))
                field = change;
        }
    }
    return fields.join(' ');
}

// A record far from the defaults in every field.
void fillRecord(SettingsKeeper &k)
{
    // No field may equal its default, or a value that was never saved would look as if it had
    // been. filledRecord is the same record as text and must follow each change made here.
    k.alertEnabled = false;
    k.popupEnabled = false;
    k.soundEnabled = true;
    k.windowSwitchEnabled = true;
    k.popupOpacity = 80;
    k.popupSize = 45;
    k.userPopupLocation = 3;
    k.popupDisplayTime = 17;
    k.userPopupImage = 4;
    k.alertHoldWindow = 200;
    k.kestrinSensitivity = 70;
    k.kestrinTrigLevel = 90;
}

const QString filledRecord = QStringLiteral(
    "alertEnabled=false popupEnabled=false soundEnabled=true windowSwitchEnabled=true popupOpacity=80 "
    "popupSize=45 userPopupLocation=3 popupDisplayTime=17 userPopupImage=4 alertHoldWindow=200 "
    "kestrinSensitivity=70 kestrinTrigLevel=90");

} // namespace

class SettingsKeeperTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;

    // Reads through a keeper of its own, so values held only in the record of another keeper
    // cannot slip into the result.
    QString storedRecord()
    {
        SettingsKeeper k;
        k.readValues(MainWindow::StoredValues);
        return recordText(k);
    }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void firstRunGivesDefaultsAndWritesNothing()
    {
        {
            // The keeper is destroyed before the file is looked for, so a write left to its
            // destructor would be found too.
            SettingsKeeper k;
            k.readValues(MainWindow::StoredValues);
            QCOMPARE(recordText(k), defaultRecord);
        }
        QVERIFY(!QFile::exists(home->storeFile()));
    }

    void writeStoresAllTwelveKeys()
    {
        {
            SettingsKeeper k;
            fillRecord(k);
            // writeValues() gives 0 when the record has been saved and 1 when it has not.
            QCOMPARE(k.writeValues(), 0);
            // On disk before the keeper goes: nothing waits for a later flush.
            const QMap<QString, QString> entries = home->storeEntries();
            // The whole key lists are compared, so a key too many fails just like a missing one.
            QCOMPARE(QStringList(entries.keys()), [] { QStringList s = storeKeys; s.sort(); return s; }());
            QCOMPARE(entries.value("alertEnabled"), QStringLiteral("false"));
            QCOMPARE(entries.value("soundEnabled"), QStringLiteral("true"));
            QCOMPARE(entries.value("userPopupLocation"), QStringLiteral("3"));
            QCOMPARE(entries.value("alertHoldWindow"), QStringLiteral("200"));
        }
        QCOMPARE(storedRecord(), filledRecord);
    }

    void defaultsRequestAfterWriteResetsOnlyDetection()
    {
        SettingsKeeper k;
        fillRecord(k);
        QCOMPARE(k.writeValues(), 0);
        // Once a store has been written, this request resets the hold window, the sensitivity and
        // the trigger level, here from 200, 70 and 90 to 10, 25 and 50. The other nine fields stay
        // as they are.
        k.readValues(MainWindow::DefaultValues);
        QCOMPARE(recordText(k), QStringLiteral(
            "alertEnabled=false popupEnabled=false soundEnabled=true windowSwitchEnabled=true "
            "popupOpacity=80 popupSize=45 userPopupLocation=3 popupDisplayTime=17 userPopupImage=4 "
            "alertHoldWindow=10 kestrinSensitivity=25 kestrinTrigLevel=50"));
        // The store keeps what was written.
        QCOMPARE(home->storeEntries().value("kestrinSensitivity"), QStringLiteral("70"));
    }

    void storedContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("record");
        // Each key that is there is used; one that is missing or does not
        // read as its type takes its default.
        QTest::newRow("only alertEnabled") << QByteArray("[General]\nalertEnabled=false\n")
            << defaultsBut("alertEnabled=false");
        // No single key decides whether a store counts: with alertEnabled missing, the two others
        // are still used.
        QTest::newRow("no alertEnabled") << QByteArray("[General]\npopupOpacity=80\nkestrinSensitivity=70\n")
            << defaultsBut("popupOpacity=80 kestrinSensitivity=70");
        QTest::newRow("five hand-written lines")
            << QByteArray("[General]\nalertEnabled=true\nsoundEnabled=true\npopupEnabled=false\n"
                          "kestrinSensitivity=67\nkestrinTrigLevel=45\n")
            << defaultsBut("soundEnabled=true popupEnabled=false kestrinSensitivity=67 kestrinTrigLevel=45");
        // The keeper does no range checks: 5, 500, -1 and 9 come through as they were stored.
        // Fitting them to the widgets is left to the panel.
        QTest::newRow("out of range kept")
            << QByteArray("[General]\nalertEnabled=true\npopupOpacity=5\nkestrinTrigLevel=500\n"
                          "userPopupLocation=-1\nuserPopupImage=9\n")
            << defaultsBut("popupOpacity=5 userPopupLocation=-1 userPopupImage=9 kestrinTrigLevel=500");
        // Each of the seven bad values fails in its own way: words for a flag or a number, a
        // fraction for an integer, broken or invalid variants, nothing at all, and 2 for a flag.
        // All of them give the default, while the good alertEnabled in the same file is still
        // used.
        QTest::newRow("values that do not convert")
            << QByteArray("[General]\nalertEnabled=false\nsoundEnabled=maybe\npopupOpacity=abc\npopupSize=12.5\n"
                          "kestrinSensitivity=@Variant(\\0\\0\\0\\x7f\\0\\0)\nalertHoldWindow=@Invalid()\n"
                          "popupDisplayTime=\nwindowSwitchEnabled=2\n")
            << defaultsBut("alertEnabled=false");
        // Flags may be written as 0 and 1, and the words in capitals or small letters.
        QTest::newRow("flags as numbers and in capitals")
            << QByteArray("[General]\nalertEnabled=0\nsoundEnabled=TRUE\npopupEnabled=False\nwindowSwitchEnabled=1\n")
            << defaultsBut("alertEnabled=false soundEnabled=true popupEnabled=false windowSwitchEnabled=true");
    }

    void storedContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, record);
        home->writeStore(content);
        QCOMPARE(storedRecord(), record);
        // Reading never changes the store.
        QCOMPARE(home->readStore(), content);
    }

    void unwritableStore_data()
    {
        // The same rows as the panel's test: the kind of lock, and the log line that a save must
        // give under it.
        StoreLock::addRows();
    }

    void unwritableStore()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        {
            SettingsKeeper k;
            k.readValues(MainWindow::StoredValues);
            // A store must exist before it can be locked, and its bytes are what must still be
            // there afterwards.
            QCOMPARE(k.writeValues(), 0);
        }
        const QByteArray before = home->readStore();

        LogCapture log;
        SettingsKeeper k;
        k.readValues(MainWindow::StoredValues);
        fillRecord(k);
        {
            StoreLock lock(*home, StoreLock::Kind(kind));
            QCOMPARE(k.writeValues(), 1);
        }
        // The list is exact: one line for the failure and nothing else. Without a panel there are
        // no lines about the picture.
        QCOMPARE(log.lines("kestrin.panel"), QStringList{line});
        // A failed save leaves the record alone, so the values stay in effect and can be saved
        // later.
        QCOMPARE(recordText(k), filledRecord);
        QCOMPARE(home->readStore(), before);
    }

    // A save that failed does not mark the ones after it: once the store can
    // be written again, the next save reaches the disk and says so.
    void saveAfterAFailedOne_data()
    {
        StoreLock::addRows();
    }

    void saveAfterAFailedOne()
    {
        QFETCH(int, kind);
        {
            SettingsKeeper k;
            k.readValues(MainWindow::StoredValues);
            QCOMPARE(k.writeValues(), 0);
        }
        LogCapture quiet;
        // This one keeper makes both the failing save and the next one, so an error it went on
        // remembering would spoil the second result.
        SettingsKeeper k;
        k.readValues(MainWindow::StoredValues);
        fillRecord(k);
        {
            StoreLock lock(*home, StoreLock::Kind(kind));
            QCOMPARE(k.writeValues(), 1);
        }
        // The lock is gone and the record unchanged, so this save has to succeed and bring the
        // values of the failed one to disk.
        QCOMPARE(k.writeValues(), 0);
        QCOMPARE(home->storeEntries().value("alertHoldWindow"), QStringLiteral("200"));
        QCOMPARE(storedRecord(), filledRecord);
    }

    // A save reaches the disk before it counts: the file, then the folder
    // that holds its new name. A failing sync fails the save and says why.
    void saveIsSyncedToDisk()
    {
        SettingsKeeper k;
        k.readValues(MainWindow::StoredValues);
        // The list grows with every sync in the process, so what earlier tests and the reading
        // above left in it is removed first.
        fsyncedPaths.clear();
        QCOMPARE(k.writeValues(), 0);
        QVERIFY2(fsyncedPaths.size() >= 2, qPrintable(fsyncedPaths.join('|')));
        // Only the last two syncs are fixed; others may come before them. The order matters: the
        // content has to be on disk before the folder entry that leads to it. The size check above
        // keeps the start position from going negative.
        QCOMPARE(fsyncedPaths.mid(fsyncedPaths.size() - 2),
                 QStringList({home->storeFile(), home->storeFolder()}));
        QVERIFY(k.writeFailure().isEmpty());

        fillRecord(k);
        LogCapture log;
        fsyncError = EIO;
        // The result is kept and the error switched off before anything is compared. A failing
        // QCOMPARE returns at once and would otherwise leave every later sync in the program
        // failing.
        const int result = k.writeValues();
        fsyncError = 0;
        QCOMPARE(result, 1);
        QCOMPARE(k.writeFailure(), QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(log.lines("kestrin.panel").last(),
                 QStringLiteral("settings disk sync fail: ") + k.writeFailure());
        // The same record saved without the error: the result is good again, and the reason of the
        // last failure is cleared with it.
        QCOMPARE(k.writeValues(), 0);
        QVERIFY(k.writeFailure().isEmpty());
    }

    // A settings path that is not a regular file, or a file over 1 MiB, is
    // renamed aside unread and the store starts from the defaults; the
    // start neither blocks (a FIFO) nor reads the whole file. A link to a
    // regular store and a file of exactly 1 MiB are read as they are.
    void unreadableStorePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("fifo") << QStringLiteral("fifo") << true;
        QTest::newRow("2 MiB file") << QStringLiteral("2MiB") << true;
        QTest::newRow("1 MiB and a byte") << QStringLiteral("1MiB+1") << true;
        QTest::newRow("folder") << QStringLiteral("folder") << true;
        QTest::newRow("link to a fifo") << QStringLiteral("link-fifo") << true;
        QTest::newRow("link to a device") << QStringLiteral("link-device") << true;
        QTest::newRow("fifo as the organisation's file") << QStringLiteral("org-fifo") << true;
        QTest::newRow("exactly 1 MiB") << QStringLiteral("1MiB") << false;
        QTest::newRow("link to a store") << QStringLiteral("link-store") << false;
    }

    void unreadableStorePath()
    {
        QFETCH(QString, kind);
        QFETCH(bool, setAside);
        // mkfifo() and symlink() do not create parent folders, so the folder has to be there
        // first.
        QDir().mkpath(home->storeFolder());
        // QSettings also looks for keys in a file shared by all programs of the organisation, one
        // level up. A FIFO there would block the start just like one in the store's own place.
        const QString path = kind == QLatin1String("org-fifo") ? home->config() + QStringLiteral("/Talvo.conf")
                                                                : home->storeFile();
        const QByteArray native = QFile::encodeName(path);
        const QByteArray stored = "[General]\nalertEnabled=true\npopupOpacity=80\nkestrinSensitivity=70\n";
        // Builds a store of an exact size that still parses. The settings are 66 bytes and
        // "padding=" adds 8, so for 1048576 bytes there follow 1048501 letters and, for the 1
        // taken off, the final line break.
        auto sized = [&](qint64 size) {
            QByteArray content = stored + "padding=";
            content += QByteArray(int(size - content.size() - 1), 'x') + '\n';
            return content;
        };
        if (kind.endsWith(QLatin1String("fifo")) && !kind.startsWith(QLatin1String("link"))) {
            QCOMPARE(mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("2MiB")) {
            home->writeStore(sized(2 * SettingsKeeper::maxStoreSize));
        } else if (kind == QLatin1String("1MiB+1")) {
            home->writeStore(sized(SettingsKeeper::maxStoreSize + 1));
        } else if (kind == QLatin1String("1MiB")) {
            home->writeStore(sized(SettingsKeeper::maxStoreSize));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("link-fifo")) {
            const QByteArray fifo = QFile::encodeName(home->root() + QStringLiteral("/fifo"));
            QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
            QCOMPARE(symlink(fifo.constData(), native.constData()), 0);
        } else if (kind == QLatin1String("link-device")) {
            // Reading this device never comes to an end, so the test would hang here if the link
            // were followed and read.
            QCOMPARE(symlink("/dev/zero", native.constData()), 0);
        } else if (kind == QLatin1String("link-store")) {
            QFile real(home->root() + QStringLiteral("/real.conf"));
            QVERIFY(real.open(QIODevice::WriteOnly));
            real.write(stored);
            real.close();
            QCOMPARE(symlink(QFile::encodeName(real.fileName()).constData(), native.constData()), 0);
        }
        // lstat() looks at a link itself and stat() at what it points to. It is the link that gets
        // renamed, so its own inode number is the one to find again under the new name.
        struct stat before;
        QCOMPARE(lstat(native.constData(), &before), 0);

        LogCapture log;
        SettingsKeeper k;
        k.readValues(MainWindow::StoredValues);
        const QString aside = path + QLatin1String(SettingsKeeper::damagedSuffix);
        // The two rows with a usable store end in this branch: their values are read, nothing is
        // renamed and nothing is logged.
        if (!setAside) {
            QCOMPARE(k.popupOpacity, 80);
            QCOMPARE(k.kestrinSensitivity, 70);
            QVERIFY(!QFileInfo::exists(aside));
            QVERIFY(log.lines("kestrin.panel").isEmpty());
            return;
        }
        QCOMPARE(recordText(k), defaultRecord);
        QCOMPARE(log.lines("kestrin.panel"), QStringList{"unreadable settings file set aside in: " + aside});
        // Renamed, not copied: the same file (or link) under the new name.
        struct stat after;
        QCOMPARE(lstat(QFile::encodeName(aside).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        // exists() follows links and is false for one whose target is missing, so the link itself
        // is asked for separately.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        // The next save makes a plain store again.
        QCOMPARE(k.writeValues(), 0);
        QVERIFY(QFileInfo(home->storeFile()).isFile());
        QCOMPARE(storedRecord(), defaultRecord);
    }

    // A file that does not parse is kept aside unchanged, the store goes on
    // with whatever could be read, and saves work and are checked again.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("record");
        // The bad line stands between good ones: the sensitivity after it must be read as well as
        // the values before it.
        QTest::newRow("line without value")
            << QByteArray("[General]\nalertEnabled=false\npopupOpacity=80\nthis is no setting\nkestrinSensitivity=70\n")
            << defaultsBut("alertEnabled=false popupOpacity=80 kestrinSensitivity=70");
        // The end of the file is missing in the middle of a name. The 33 on the line before is
        // whole and is used, and the size takes its default.
        QTest::newRow("cut inside a key")
            << QByteArray("[General]\nalertEnabled=true\npopupOpacity=33\npopupSi")
            << defaultsBut("popupOpacity=33");
        // The empty record means that no particular result is required, here and in the next row;
        // the test then only asks that whatever was read comes through the save unchanged.
        QTest::newRow("broken section header")
            << QByteArray("[Gene\nalertEnabled=false\npopupOpacity=80\n") << QString();
        // The length is given because the data has zero bytes in it, and the content would
        // otherwise end at the first of them.
        QTest::newRow("binary junk")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[\xff\xfe=\0\n=\n[]\n\\\\\\", 31) << QString();
    }

    void damagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, record);
        home->writeStore(content);
        const QString copy = home->storeFile() + QLatin1String(SettingsKeeper::damagedSuffix);

        LogCapture log;
        QString read;
        {
            SettingsKeeper k;
            // The damage must not show as an error of the keeper, or it could not be told from the
            // failure of a later save.
            QCOMPARE(k.status(), QSettings::NoError);
            k.readValues(MainWindow::StoredValues);
            read = recordText(k);
            if (!record.isEmpty())
                QCOMPARE(read, record);
            QCOMPARE(k.writeValues(), 0);
        }
        // Exactly two lines, although the keeper has read and saved by now: the damage is reported
        // once and not again by the save.
        QCOMPARE(log.lines("kestrin.panel"),
                 QStringList({"settings file damaged: " + home->storeFile(), "damaged settings kept in: " + copy}));

        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        // Keys that parsed but are none of ours stay as they were read.
        const QMap<QString, QString> entries = home->storeEntries();
        // Checked key by key because other entries that happened to parse are allowed to stay in
        // the store.
        for (const QString &key : storeKeys)
            QVERIFY2(entries.contains(key), qPrintable(key));
        QCOMPARE(storedRecord(), read);
    }

    // A second incident keeps the first one's copy: the new copy takes the
    // next free name, whether the store was renamed aside unread or copied.
    void earlierCopyKept_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO renamed aside") << true;
        QTest::newRow("a file that does not parse copied aside") << false;
    }

    void earlierCopyKept()
    {
        QFETCH(bool, fifo);
        QDir().mkpath(home->storeFolder());
        const QString first = home->storeFile() + QLatin1String(SettingsKeeper::damagedSuffix);
        // With the plain name taken, the next copy gets a number at its end, beginning with 2.
        const QString second = first + QStringLiteral(".2");
        const QByteArray earlier("[General]\nfrom the first incident\n");
        {
            // The block closes the file, so the earlier copy is completely written before a keeper
            // looks at the folder.
            QFile f(first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        const QByteArray broken("[General]\npopupOpacity=80\nthis is no setting\n");
        if (fifo)
            QCOMPARE(mkfifo(QFile::encodeName(home->storeFile()).constData(), 0600), 0);
        else
            home->writeStore(broken);

        LogCapture log;
        {
            // Nothing is saved here: setting the bad store aside belongs to opening and reading
            // it.
            SettingsKeeper k;
            k.readValues(MainWindow::StoredValues);
        }
        QFile kept(first);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);
        if (fifo) {
            // The set-aside FIFO is only looked at, since opening it for reading would wait for a
            // writer. That it is no regular file shows it to be the FIFO itself.
            QVERIFY(QFileInfo(second).exists() && !QFileInfo(second).isFile());
            QCOMPARE(log.lines("kestrin.panel"), QStringList{"unreadable settings file set aside in: " + second});
        } else {
            QFile copy(second);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), broken);
            QCOMPARE(log.lines("kestrin.panel"),
                     QStringList({"settings file damaged: " + home->storeFile(), "damaged settings kept in: " + second}));
        }
    }

    // Cut a written store at every length: nothing crashes, every line that
    // survived whole keeps its value through the next save.
    void truncatedFile()
    {
        QByteArray full;
        {
            SettingsKeeper k;
            fillRecord(k);
            QCOMPARE(k.writeValues(), 0);
            full = home->readStore();
        }
        const QMap<QString, QString> fullEntries = home->storeEntries();
        QVERIFY(full.startsWith("[General]\n"));

        LogCapture quiet;
        // Both ends count: 0 is an empty file and full.size() the complete one.
        for (int n = 0; n <= full.size(); ++n) {
            // Each length has a home of its own, so neither the store nor a copy set aside at a
            // shorter length is there to disturb it.
            TestHome cut;
            const QByteArray content = full.left(n);
            cut.writeStore(content);
            {
                SettingsKeeper k;
                k.readValues(MainWindow::StoredValues);
                QVERIFY2(k.writeValues() == 0, qPrintable(QString::number(n)));
            }
            const QMap<QString, QString> after = cut.storeEntries();
            // However little could be read, the save writes all twelve keys and carries over no
            // cut-off name as an extra one.
            QVERIFY2(after.size() == storeKeys.size(), qPrintable(QString::number(n)));
            for (const QString &key : storeKeys) {
                const QByteArray line = (key + '=' + fullEntries.value(key)).toUtf8();
                // The line break in front makes sure that a key is found only at the start of a
                // line; the 1 steps over it to the line itself. A line of 18 characters starting
                // at 10 is whole from n = 28 on, even without its own line break. Shorter cuts are
                // not compared, as a 200 cut to 20 is a valid but different number.
                const int at = full.indexOf('\n' + line) + 1;
                if (at + line.size() <= n)
                    QVERIFY2(after.value(key) == fullEntries.value(key),
                             qPrintable(QStringLiteral("%1 at length %2").arg(key).arg(n)));
            }
        }
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(SettingsKeeperTest)
#include "tst_settingskeeper.moc"
