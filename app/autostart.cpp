/*
 * Turns starting at login on and off by writing or removing one desktop entry, and tells from that
 * file alone whether it is on. setAutostartEnabled takes its text from autostartEntry, which
 * copies the compiled-in entry line by line and replaces what follows Exec=. There execArgument
 * quotes the program's path, unless sameFile finds that the bare name already leads to the same
 * program.
 */
#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include "app/logging.h"

namespace {

const QString programName = QStringLiteral("kestrin-control");
const QString packagedEntry = QStringLiteral(":/packaging/kestrin-control-autostart.desktop");

// One Exec argument as the Desktop Entry Specification wants it: quoted
// when it holds a reserved character, with ", `, $ and \ escaped inside the
// quotes; then % doubled and \ escaped once more as for any string value.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    if (std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); })) {
        quoted.clear();
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Has to come after the quoting: the backslashes added there as escapes are doubled here too,
    // so /opt/$x ends up as "/opt/\\$x" in the file, quotes included.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

bool sameFile(const QString &a, const QString &b)
{
    // Canonical paths see through symbolic links. A file that does not exist has an empty one, so
    // a program not found on PATH never matches.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString autostartFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + programName + QStringLiteral(".desktop");
}

bool autostartEnabled(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray l = line.trimmed();
        if (l == "Hidden=true" || l == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

// The packaged entry is compiled in; the static library holding it has no
// start-up code of its own that would register it.
static void registerPackagedEntry()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which keeps this function out of the
    // unnamed one above; the static makes it run once.
    static const bool registered = [] {
        Q_INIT_RESOURCE(autostart);
        return true;
    }();
    Q_UNUSED(registered)
}

QByteArray autostartEntry(const QString &programPath)
{
    registerPackagedEntry();
    QFile packaged(packagedEntry);
    if (!packaged.open(QIODevice::ReadOnly))
        return QByteArray();
    const QString onPath = QStandardPaths::findExecutable(programName);
    const QString program = sameFile(onPath, programPath) ? programName : execArgument(programPath);
    QByteArray entry;
    for (const QByteArray &line : packaged.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            entry += "Exec=" + program.toUtf8() + " --hidden";
        else
            entry += line;
        entry += '\n';
    }
    entry.chop(1); // the split gave one line more than the file ends with
    return entry;
}

bool setAutostartEnabled(bool enabled, const QString &programPath, const QString &path)
{
    if (!enabled) {
        // A file that is already gone counts as removed, so switching off twice succeeds.
        if (QFile::exists(path) && !QFile::remove(path)) {
            qCWarning(lcApp) << "cannot remove the autostart entry" << path;
            return false;
        }
        qCDebug(lcApp) << "autostart entry removed:" << path;
        return true;
    }
    const QByteArray entry = autostartEntry(programPath);
    QSaveFile file(path);
    // The tests run left to right: an empty entry stops before the disk is touched, and until
    // commit succeeds QSaveFile leaves an earlier entry as it was.
    if (entry.isEmpty() || !QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
        || file.write(entry) != entry.size() || !file.commit()) {
        qCWarning(lcApp) << "cannot write the autostart entry" << path << file.errorString();
        return false;
    }
    qCDebug(lcApp) << "autostart entry written:" << path;
    return true;
}
