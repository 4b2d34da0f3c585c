#include "settingskeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVariantMap>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/logging.h"
#include "base/ownfiles.h"
#include "panel/ui_mainwindow.h"

namespace {

const char *const storeOrganisation = "Talvo";
const char *const storeApplication = "Kestrin Application";

#ifndef Q_OS_WIN
// The user's two files that the store reads (its own and the
// organisation's), found without opening either: constructing a QSettings
// reads its files at once, and a FIFO there would block the start. A probe
// of a name nobody uses tells the user folder, whatever QSettings::setPath
// or XDG_CONFIG_HOME made it.
QStringList userStoreFiles()
{
    const QSettings probe(QStringLiteral("kestrin-control-path-probe"), QStringLiteral("probe"));
    const QString folder = QFileInfo(QFileInfo(probe.fileName()).path()).path();
    const QString organisation = QString::fromLatin1(storeOrganisation);
    return {folder + QLatin1Char('/') + organisation + QLatin1Char('/')
                + QString::fromLatin1(storeApplication) + QStringLiteral(".conf"),
            folder + QLatin1Char('/') + organisation + QStringLiteral(".conf")};
}

// A settings path that is not a regular file (a FIFO, a device, a folder),
// or a file larger than any store, is renamed aside unread, so the start
// neither blocks nor swells on it, and the store starts from the defaults.
void setAsideUnreadable()
{
    for (const QString &file : userStoreFiles()) {
        // QFileInfo only asks stat, which follows links: a link to a
        // regular file is a regular file, a link to nowhere no file.
        const QFileInfo info(file);
        if (!info.exists() || (info.isFile() && info.size() <= SettingsKeeper::maxStoreSize))
            continue;
        // Renamed unopened, to a name no earlier copy holds.
        const QString aside = moveAsideOwnFile(file, QLatin1String(SettingsKeeper::damagedSuffix));
        if (aside.isEmpty()) {
            qCWarning(lcPanel).noquote() << "unreadable settings file set aside fail:" << file
                                       << std::strerror(errno);
            continue;
        }
        qCWarning(lcPanel).noquote() << "unreadable settings file set aside in:" << aside;
    }
}

// Makes a finished write durable: the file's data, then its folder's entry
// (the rename that replaced the old file). False with errno set on failure.
bool syncToDisk(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool fileSynced = ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    if (!fileSynced) {
        errno = saved;
        return false;
    }
    const QString folder = QFileInfo(file).absolutePath();
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // Some file systems cannot sync a folder (EINVAL): their entries are
    // as durable as they get.
    const bool dirSynced = ::fsync(dir) == 0 || errno == EINVAL;
    saved = errno;
    ::close(dir);
    errno = saved;
    return dirSynced;
}
#endif

// Why the store file cannot be written, in the system's words: a file of
// the store's size is written and synced beside it, and the file itself is
// opened for writing.
QString writeFailureReason(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("its folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    QTemporaryFile probe(folder + QStringLiteral("/.kestrin-write-check-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray block(int(qMin<qint64>(info.size(), SettingsKeeper::maxStoreSize)) + 4096, '\n');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString();
#ifndef Q_OS_WIN
    if (::fsync(probe.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    probe.close();
    if (info.exists()) {
        QFile existing(file);
        if (!existing.open(QIODevice::ReadWrite))
            return existing.errorString();
    }
    return QStringLiteral("the file cannot be written");
}

// A settings file with lines that do not parse leaves its QSettings in a
// lasting FormatError state, which would hide every later write error, and
// the first save would drop whatever could not be parsed. So before the
// keeper opens the store, such a file is copied aside unchanged and then
// rewritten from the values that could be read. Returns the organisation
// name, for the keeper's base.
QString repairedStore()
{
#ifndef Q_OS_WIN
    setAsideUnreadable();
#endif
    const QString organisation = QString::fromLatin1(storeOrganisation);
    QSettings probe(organisation, QString::fromLatin1(storeApplication));
    probe.setFallbacksEnabled(false); // only the user's own file
    const QStringList keys = probe.allKeys(); // parses every section
    if (probe.status() != QSettings::FormatError)
        return organisation;

    const QString file = probe.fileName();
    qCWarning(lcPanel).noquote() << "settings file damaged:" << file;
    // The copy takes a name no earlier copy holds: a second incident keeps
    // the first one's copy too.
    QByteArray content;
    const QString copy = readOwnFile(file, SettingsKeeper::maxStoreSize, &content, OwnFileLinks::Followed) == OwnFileRead::Read
                             ? keepCopyAside(file, QLatin1String(SettingsKeeper::damagedSuffix), content)
                             : QString();
    if (copy.isEmpty()) {
        // Without a copy the file is left exactly as it is.
        qCWarning(lcPanel).noquote() << "damaged settings copy fail:"
                                   << file + QLatin1String(SettingsKeeper::damagedSuffix);
        return organisation;
    }
    qCWarning(lcPanel).noquote() << "damaged settings kept in:" << copy;

    QVariantMap readable;
    for (const QString &key : keys) {
        if (!key.isEmpty())
            readable.insert(key, probe.value(key));
    }
    QFile::remove(file);
    for (auto it = readable.cbegin(); it != readable.cend(); ++it)
        probe.setValue(it.key(), it.value());
    probe.sync();
    return organisation;
}

} // namespace

const char *const SettingsKeeper::damagedSuffix = ".damaged";

SettingsKeeper::SettingsKeeper()
    : QSettings(repairedStore(), QString::fromLatin1(storeApplication))
{
}

namespace {

using Setting = SettingsKeeper::Setting;

// What each kind of panel widget shows of a setting, and how it is set.
int shownValue(const QAbstractButton *box) { return box->isChecked(); }
int shownValue(const QAbstractSlider *slider) { return slider->value(); }
int shownValue(const QSpinBox *box) { return box->value(); }
int shownValue(const QComboBox *menu) { return menu->currentIndex(); }
void showValue(QAbstractButton *box, int value) { box->setChecked(value != 0); }
void showValue(QAbstractSlider *slider, int value) { slider->setValue(value); }
void showValue(QSpinBox *box, int value) { box->setValue(value); }
void showValue(QComboBox *menu, int value) { menu->setCurrentIndex(value); }

// The widget at a member of the panel's widget record.
template <auto member>
struct PanelWidget {
    static int value(const Ui_MainWindow &ui) { return shownValue(ui.*member); }
    static void show(const Ui_MainWindow &ui, int value) { showValue(ui.*member, value); }
};

constexpr Setting row(const char *key, Setting::Type type, int defaultValue, bool alwaysReset,
                      bool SettingsKeeper::*flag, Setting::ShownValue shown, Setting::Show show,
                      int panelStep)
{
    return {key, type, defaultValue, alwaysReset, flag, nullptr, shown, show, panelStep};
}

constexpr Setting row(const char *key, Setting::Type type, int defaultValue, bool alwaysReset,
                      qint32 SettingsKeeper::*number, Setting::ShownValue shown, Setting::Show show,
                      int panelStep)
{
    return {key, type, defaultValue, alwaysReset, nullptr, number, shown, show, panelStep};
}

// Each step of the panel is taken by exactly one setting.
#define KESTRIN_SETTING_STEP(type, name, defaultValue, alwaysReset, widget, panelStep) panelStep,
constexpr int panelSteps[] = {KESTRIN_SETTINGS(KESTRIN_SETTING_STEP)};
#undef KESTRIN_SETTING_STEP

constexpr bool stepsArePanelOrder()
{
    for (std::size_t step = 0; step < SettingsKeeper::settingCount; ++step) {
        int takers = 0;
        for (int taken : panelSteps)
            takers += std::size_t(taken) == step;
        if (takers != 1)
            return false;
    }
    return true;
}
static_assert(stepsArePanelOrder(), "the panel steps are 0 to 11, each taken once");

} // namespace

#define KESTRIN_SETTING_ROW(type, name, defaultValue, alwaysReset, widget, panelStep)      \
    row(#name, Setting::type, defaultValue, alwaysReset, &SettingsKeeper::name,          \
        &PanelWidget<&Ui_MainWindow::widget>::value, &PanelWidget<&Ui_MainWindow::widget>::show, \
        panelStep),
const std::array<Setting, SettingsKeeper::settingCount> SettingsKeeper::settings = {
    {KESTRIN_SETTINGS(KESTRIN_SETTING_ROW)}};
#undef KESTRIN_SETTING_ROW

const std::array<const Setting *, SettingsKeeper::settingCount> SettingsKeeper::panelOrder = [] {
    std::array<const Setting *, settingCount> order{};
    for (std::size_t i = 0; i < settingCount; ++i)
        order[std::size_t(panelSteps[i])] = &settings[i];
    return order;
}();

QVariant SettingsKeeper::Setting::recordValue(const SettingsKeeper &keeper) const
{
    return type == Bool ? QVariant(keeper.*flag) : QVariant(int(keeper.*number));
}

QVariant SettingsKeeper::Setting::storeValue(const SettingsKeeper &keeper) const
{
    return type == UInt ? QVariant(uint(keeper.*number)) : recordValue(keeper);
}

void SettingsKeeper::Setting::setField(SettingsKeeper &keeper, const QVariant &value) const
{
    if (type == Bool)
        keeper.*flag = value.toBool();
    else
        keeper.*number = value.toInt();
}

void SettingsKeeper::Setting::showOn(const Ui_MainWindow &ui, const SettingsKeeper &keeper) const
{
    show(ui, type == Bool ? int(keeper.*flag) : int(keeper.*number));
}

void SettingsKeeper::Setting::takeFrom(const Ui_MainWindow &ui, SettingsKeeper &keeper) const
{
    const int shown = shownValue(ui);
    if (type == Bool)
        keeper.*flag = shown != 0;
    else
        keeper.*number = shown;
}

bool SettingsKeeper::Setting::readField(SettingsKeeper &keeper, const QVariant &stored) const
{
    if (!stored.isValid())
        return false;
    if (type == Bool) {
        if (stored.type() == QVariant::Bool) {
            keeper.*flag = stored.toBool();
            return true;
        }
        // Qt's toBool would take any other text ("no", "off") as true.
        const QString text = stored.toString().trimmed().toLower();
        const bool on = text == QLatin1String("true") || text == QLatin1String("1");
        if (!on && text != QLatin1String("false") && text != QLatin1String("0"))
            return false;
        keeper.*flag = on;
        return true;
    }
    bool ok = false;
    const int read = stored.toInt(&ok);
    if (ok)
        keeper.*number = read;
    return ok;
}

void SettingsKeeper::readValues(int mode)
{
    // The program always writes all twelve keys; a store without any of
    // them was never written.
    bool written = false;
    for (const Setting &setting : settings)
        written = written || contains(QString::fromLatin1(setting.key));
    if (mode == 2) {
        // A store written in part (by hand, or by another version) gives
        // each missing or unreadable key its default and keeps the others.
        for (const Setting &setting : settings) {
            if (!setting.readField(*this, value(QString::fromLatin1(setting.key))))
                setting.setField(*this, setting.defaultValue);
        }
        return;
    }

    // A store written before keeps its indicator and popup values; only the
    // detection values return to their defaults.
    for (const Setting &setting : settings) {
        if (!written || setting.alwaysReset)
            setting.setField(*this, setting.defaultValue);
    }
}

int SettingsKeeper::writeValues()
{
    failure.clear();
    if (!isWritable()) {
        qCWarning(lcPanel) << "writecheck fail";
        failure = writeFailureReason(fileName());
        return 1;
    }

    const QSettings::Status before = status();
    for (const Setting &setting : settings)
        setValue(QString::fromLatin1(setting.key), setting.storeValue(*this));

    // The process may end at any moment without returning to the event
    // loop, so the values are written out now and the outcome checked. The
    // keeper's own status keeps the first error it ever met, which would
    // mark every later save as failed too; a fresh view of the same store
    // alone, without the system-wide fallbacks (its open file is shared),
    // writes the pending values and tells the outcome of this save.
    // A store that writes at each setValue (a registry) reports in the
    // keeper's status instead, as long as it held no earlier error.
    QSettings flush(fileName(), format());
    flush.sync();
    QSettings::Status outcome = flush.status();
    if (outcome == QSettings::NoError && before == QSettings::NoError)
        outcome = status();
    if (outcome != QSettings::NoError) {
        qCWarning(lcPanel) << "settings sync fail:" << outcome;
        failure = writeFailureReason(fileName());
        return 1;
    }
#ifndef Q_OS_WIN
    // The save counts once the file and its folder entry are on the disk.
    if (!syncToDisk(fileName())) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        qCWarning(lcPanel).noquote() << "settings disk sync fail:" << failure;
        return 1;
    }
#endif
    return 0;
}
