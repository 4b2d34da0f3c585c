// Settings fault soak: the main window started again and again (each start
// a process of its own, offscreen) on one settings store and data folder,
// while the store is made read-only, replaced by garbage between runs, and
// the export folder sits on a full file system.
//
// Checked: no start crashes; the debug lines of each fault appear
// ("writecheck fail" and "Settings save fail" for a read-only store,
// "QPixmap save FAIL" and "image file open fail" for a full export
// folder); a failed save leaves the store as it was; a damaged store is
// kept aside byte for byte; and the user's settings are intact on the next
// start after every fault. The full file system needs root (a small tmpfs
// in a mount namespace of the soak's own); otherwise that part is skipped.
//   soak_settings [GARBAGE_ROUNDS]      default 60

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <random>

#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/mainwindow.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "soakcommon.h"
#include "support/fakehidapi.h"
#include "support/windowinside.h"

namespace {

// Two sets of user choices, each different from the defaults and from the
// other in every field.
struct Choices
{
    bool active, popup, sound, windowSwitch;
    int opacity, size, location, image, popupTime, hold, sensitivity, trigLevel;
};
const Choices choiceSets[] = {
    {true, false, true, true, 37, 44, 3, 2, 17, 123, 71, 29},
    {false, true, false, false, 90, 15, 0, 4, 5, 360, 3, 97},
};

QString recordText(const SettingsKeeper &s)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(s.alertEnabled).arg(s.popupEnabled).arg(s.soundEnabled).arg(s.windowSwitchEnabled)
        .arg(s.popupOpacity).arg(s.popupSize).arg(s.userPopupLocation).arg(s.userPopupImage)
        .arg(s.popupDisplayTime).arg(s.alertHoldWindow).arg(s.kestrinSensitivity).arg(s.kestrinTrigLevel);
}

QString choicesText(const Choices &c)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(c.active).arg(c.popup).arg(c.sound).arg(c.windowSwitch).arg(c.opacity).arg(c.size)
        .arg(c.location).arg(c.image).arg(c.popupTime).arg(c.hold).arg(c.sensitivity).arg(c.trigLevel);
}

// ---- one start of the program (a child process) ----

void printLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("kestrin."))
        std::printf("LINE %s\n", qPrintable(message));
}

void choose(MainWindow &w, const Choices &c)
{
    Ui_MainWindow &ui = *inside(w).ui;
    ui.ActiveBox->setChecked(c.active);
    ui.PopupBox->setChecked(c.popup);
    ui.SoundBox->setChecked(c.sound);
    ui.WindowSwitchBox->setChecked(c.windowSwitch);
    ui.OpacitySlider->setValue(c.opacity);
    ui.SizeSlider->setValue(c.size);
    ui.PopupLocationSelectMenu->setCurrentIndex(c.location);
    ui.ImageSelectMenu->setCurrentIndex(c.image);
    ui.PopupTimeSpinBox->setValue(c.popupTime);
    ui.HoldTimeSpinBox->setValue(c.hold);
    ui.SensitivityDial->setValue(c.sensitivity);
    ui.TrigLevelSlider->setValue(c.trigLevel);
}

// Phases: "load" prints the record as loaded; "save N" also saves choice
// set N through Apply; "save-unprivileged N" saves as an unprivileged user
// (so a read-only store stays read-only for root too).
int runStart(int argc, char *argv[])
{
    soak::prepareEnvironment();
    qInstallMessageHandler(printLine);
    QApplication app(argc, argv);
    FakePlatform platform;
    fakehid::reset();
    fakehid::device().present = false;
    const QString phase = QString::fromLocal8Bit(argv[2]);
    MainWindow window;
    std::printf("RECORD %s\n", qPrintable(recordText(*inside(window).settingsKeeper)));
    if (phase.startsWith(QLatin1String("save"))) {
        const int set = argc > 3 ? std::atoi(argv[3]) & 1 : 0;
        choose(window, choiceSets[set]);
        const bool unprivileged = phase == QLatin1String("save-unprivileged") && geteuid() == 0;
        if (unprivileged)
            setfsuid(65534);
        QMetaObject::invokeMethod(&window, "saveSettings", Qt::DirectConnection);
        if (unprivileged)
            setfsuid(0);
        std::printf("SAVED %s\n", qPrintable(recordText(*inside(window).settingsKeeper)));
    }
    std::fflush(stdout);
    return 0;
}

// ---- the soak (the parent) ----

struct Start
{
    bool clean = false;
    QString record;
    QStringList lines;
};

class Soak
{
public:
    explicit Soak(const QString &program) : program(program)
    {
        QDir().mkpath(config());
        QDir().mkpath(data());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        QDir().mkpath(home.path() + QStringLiteral("/run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"), QFileDevice::ReadOwner
                              | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString config() const { return home.path() + QStringLiteral("/config"); }
    QString data() const { return home.path() + QStringLiteral("/data"); }
    QString storeFolder() const { return config() + QStringLiteral("/Talvo"); }
    QString storeFile() const { return storeFolder() + QStringLiteral("/Kestrin Application.conf"); }
    QString exportFolder() const { return data() + QStringLiteral("/Talvo"); }

    Start start(const QStringList &arguments)
    {
        ++starts;
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(program);
        process.setArguments(QStringList{QStringLiteral("--start")} + arguments);
        process.start();
        Start result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ++crashes;
            return result;
        }
        result.clean = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        crashes += !result.clean;
        if (!result.clean) {
            std::fprintf(stderr, "start %s ended with %d; its error output ends:\n%s\n",
                         qPrintable(arguments.join(QLatin1Char(' '))), process.exitCode(),
                         process.readAllStandardError().right(6000).constData());
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("RECORD "))
                result.record = QString::fromUtf8(line.mid(7));
            else if (line.startsWith("LINE "))
                result.lines << QString::fromUtf8(line.mid(5));
        }
        return result;
    }

    QByteArray readStore() const
    {
        QFile f(storeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeStore(const QByteArray &content) const
    {
        QFile f(storeFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            soak::check(false, "the soak could not write the store");
    }

    // The user saves set N; the next start must load it.
    void saveAndCheck(int set, const char *what)
    {
        const Start saved = start({QStringLiteral("save"), QString::number(set)});
        soak::check(saved.clean, what);
        soak::check(!saved.lines.contains(QStringLiteral("Settings save fail")), what);
        expectIntact(set, what);
    }
    void expectIntact(int set, const char *what)
    {
        const Start next = start({QStringLiteral("load")});
        const bool intact = next.clean && next.record == choicesText(choiceSets[set]);
        soak::check(intact, what);
        intactStarts += intact;
    }

    QTemporaryDir home;
    QString program;
    QProcessEnvironment environment;
    long starts = 0;
    long crashes = 0;
    long intactStarts = 0;
};

// Junk lines that the settings parser rejects without starting a section
// or defining a key, so every well-formed line around them still counts.
QByteArray junkLine(std::mt19937 &random)
{
    QByteArray line;
    const int length = 1 + int(random() % 60);
    while (line.size() < length) {
        const char c = char(random() % 256);
        if (c != '=' && c != '[' && c != '\n' && c != '\r' && c != '\\' && c != '"')
            line.append(c);
    }
    return line + '\n';
}

QByteArray garbage(std::mt19937 &random, int variant, const QByteArray &good)
{
    switch (variant) {
    case 0: {  // any bytes
        QByteArray bytes(1 + int(random() % 8192), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random());
        return bytes;
    }
    case 1: {  // the user's file with junk lines among its own
        QByteArray mixed;
        for (const QByteArray &line : good.split('\n')) {
            if (random() % 2)
                mixed += junkLine(random);
            mixed += line + '\n';
        }
        return mixed;
    }
    case 2:  // cut off anywhere
        return good.left(int(random() % std::max(1, good.size())));
    case 3:  // zeros, as after a crash of the file system
        return QByteArray(int(good.size()), '\0');
    default:  // one endless line
        return QByteArray(1 << 20, 'x');
    }
}

bool mountTmpfs(const QString &folder, const char *options)
{
    QDir().mkpath(folder);
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
}

void fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

int runSoak(const QString &program, long rounds)
{
    Soak soak(program);

    // First start: the defaults; then the user's choices.
    const Start first = soak.start({QStringLiteral("load")});
    soak::check(first.clean && first.record == QStringLiteral("1 1 0 0 60 20 1 0 3 10 25 50"),
                "the first start shows the defaults");
    soak.saveAndCheck(0, "a save on a healthy store is loaded on the next start");
    const QByteArray good = soak.readStore();

    // A read-only store: the save fails with its lines, the store keeps the
    // user's settings.
    long readOnlySaves = 0;
    for (int i = 0; i < 3; ++i) {
        QFile::setPermissions(soak.storeFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
        QFile::setPermissions(soak.storeFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
        QFile::setPermissions(soak.config(), QFile::permissions(soak.config()) | QFileDevice::ExeOther);
        QFile::setPermissions(soak.home.path(), QFile::permissions(soak.home.path()) | QFileDevice::ExeOther);
        const Start locked = soak.start({QStringLiteral("save-unprivileged"), QStringLiteral("1")});
        soak::check(locked.clean, "a save on a read-only store does not crash");
        soak::check(locked.lines.contains(QStringLiteral("writecheck fail")), "read-only: \"writecheck fail\"");
        soak::check(locked.lines.contains(QStringLiteral("Settings save fail")), "read-only: \"Settings save fail\"");
        readOnlySaves += locked.lines.contains(QStringLiteral("Settings save fail"));
        QFile::setPermissions(soak.storeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
        QFile::setPermissions(soak.storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        soak::check(soak.readStore() == good, "a failed save leaves the store as it was");
        soak.expectIntact(0, "the user's settings after a read-only store");
    }

    // Garbage between runs: the start survives, the damaged file is kept
    // aside, readable lines count, and the user's next save holds.
    std::mt19937 random(5318008);
    long keptAside = 0, readableKept = 0;
    const long variants = 5;
    for (long round = 0; round < rounds; ++round) {
        const int variant = int(round % variants);
        const int set = int(round & 1);
        const QByteArray before = soak.readStore();
        const QByteArray junk = garbage(random, variant, before);
        QFile::remove(soak.storeFile() + QLatin1String(SettingsKeeper::damagedSuffix));
        soak.writeStore(junk);
        const Start damaged = soak.start({QStringLiteral("load")});
        soak::check(damaged.clean, "a start on a garbage store does not crash");
        QFile aside(soak.storeFile() + QLatin1String(SettingsKeeper::damagedSuffix));
        if (aside.open(QIODevice::ReadOnly)) {
            soak::check(aside.readAll() == junk, "the damaged store is kept aside unchanged");
            ++keptAside;
        }
        if (variant == 1) {
            const bool kept = damaged.record == choicesText(choiceSets[(round - 1) & 1]);
            soak::check(kept, "junk lines do not cost the well-formed ones");
            readableKept += kept;
        }
        soak.saveAndCheck(set, "the user's settings after a garbage store");
    }

    // The export folder on a full file system (root only).
    QString fullFs = QStringLiteral("skipped (not root)");
    long fullSaves = 0;
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mountTmpfs(soak.exportFolder(), "size=64k")) {
            // Blocks used up: the file opens, the picture does not fit.
            fill(soak.exportFolder());
            QFile::remove(soak.exportFolder() + QStringLiteral("/KestrinNotification.png"));
            const Start full = soak.start({QStringLiteral("save"), QStringLiteral("1")});
            soak::check(full.clean, "a save to a full file system does not crash");
            soak::check(full.lines.contains(QStringLiteral("QPixmap save FAIL")), "full: \"QPixmap save FAIL\"");
            soak::check(!full.lines.contains(QStringLiteral("Settings save fail")), "full: the settings still saved");
            fullSaves += full.lines.contains(QStringLiteral("QPixmap save FAIL"));
            soak.expectIntact(1, "the user's settings after a full export folder");
            umount(QFile::encodeName(soak.exportFolder()).constData());

            // No inode left: not even the file can be made.
            if (mountTmpfs(soak.exportFolder(), "size=64k,nr_inodes=1")) {
                const Start noInode = soak.start({QStringLiteral("save"), QStringLiteral("0")});
                soak::check(noInode.clean, "a save without a free inode does not crash");
                soak::check(noInode.lines.contains(QStringLiteral("image file open fail")),
                            "no inode: \"image file open fail\"");
                soak::check(noInode.lines.contains(QStringLiteral("QPixmap save FAIL")),
                            "no inode: \"QPixmap save FAIL\"");
                fullSaves += noInode.lines.contains(QStringLiteral("image file open fail"));
                soak.expectIntact(0, "the user's settings after an export folder without inodes");
                umount(QFile::encodeName(soak.exportFolder()).constData());
            }
            fullFs = QStringLiteral("%1 of 2 saves logged the export failure").arg(fullSaves);
        } else {
            fullFs = QStringLiteral("skipped (no mount namespace or tmpfs)");
        }
    }

    std::printf("settings soak: %ld starts of the program, %ld crashed or hung\n", soak.starts, soak.crashes);
    std::printf("  read-only store: %ld of 3 saves logged \"writecheck fail\" and \"Settings save fail\", "
                "store unchanged\n", readOnlySaves);
    std::printf("  garbage stores: %ld rounds in %ld kinds, %ld kept aside as damaged, "
                "%ld of %ld junk-line rounds kept every well-formed line\n",
                rounds, variants, keptAside, readableKept, (rounds + variants - 2) / variants);
    std::printf("  full export folder: %s\n", qPrintable(fullFs));
    std::printf("  starts that found the user's last saved settings intact: %ld\n", soak.intactStarts);
    return soak::finish("soak_settings");
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--start") == 0)
        return runStart(argc, argv);
    QCoreApplication app(argc, argv);
    const long rounds = argc > 1 ? std::atol(argv[1]) : 60;
    return runSoak(QCoreApplication::applicationFilePath(), rounds);
}
