#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include "base/logging.h"
#include "base/ownfiles.h"

namespace {

const QString programName = QStringLiteral("kestrin-control");
const QString packagedEntry = QStringLiteral(":/packaging/kestrin-control-autostart.desktop");
// Far larger than any desktop entry.
constexpr qint64 maxEntryBytes = 64 * 1024;

// The entry's content; empty where there is none, or nothing to be read
// without blocking (a FIFO, a folder). A link is followed, as the desktop
// does.
QByteArray readEntry(const QString &path)
{
    QByteArray content;
    readOwnFile(path, maxEntryBytes, &content, OwnFileLinks::Followed);
    return content;
}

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

// The program of an Exec value, undoing what execArgument does: the string
// escapes of a desktop entry value, then the quoting of the first argument.
QString execProgram(const QByteArray &value)
{
    QString unescaped;
    const QString text = QString::fromUtf8(value);
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            unescaped += text[i];
            continue;
        }
        const QChar next = text[++i];
        unescaped += next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('t') ? QChar('\t')
                   : next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
    }
    QString program;
    int i = 0;
    while (i < unescaped.size() && unescaped[i] == QLatin1Char(' '))
        ++i;
    if (i < unescaped.size() && unescaped[i] == QLatin1Char('"')) {
        for (++i; i < unescaped.size() && unescaped[i] != QLatin1Char('"'); ++i) {
            if (unescaped[i] == QLatin1Char('\\') && i + 1 < unescaped.size())
                ++i;
            program += unescaped[i];
        }
    } else {
        for (; i < unescaped.size() && unescaped[i] != QLatin1Char(' '); ++i)
            program += unescaped[i];
    }
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return program;
}

} // namespace

QString autostartFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + programName + QStringLiteral(".desktop");
}

namespace {

bool enabledEntry(const QByteArray &content)
{
    if (content.isEmpty())
        return false;
    for (const QByteArray &line : content.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l == "Hidden=true" || l == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

} // namespace

bool autostartEnabled(const QString &path)
{
    return enabledEntry(readEntry(path));
}

AutostartTarget autostartTarget(const QString &programPath, const QString &path)
{
    const QByteArray content = readEntry(path);
    if (!enabledEntry(content))
        return AutostartTarget::None;
    QString program;
    for (const QByteArray &line : content.split('\n')) {
        if (line.startsWith("Exec=")) {
            program = execProgram(line.mid(5).trimmed());
            break;
        }
    }
    // A bare name is looked up as the login will, on PATH.
    const QString file = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo found(file);
    if (program.isEmpty() || file.isEmpty() || !found.isFile() || !found.isExecutable())
        return AutostartTarget::MissingProgram;
    if (sameFile(file, programPath))
        return AutostartTarget::ThisProgram;
    return found.fileName() == programName ? AutostartTarget::OtherCopy : AutostartTarget::OtherCommand;
}

bool autostartStartsProgram(const QString &programPath, const QString &path)
{
    const AutostartTarget target = autostartTarget(programPath, path);
    return target == AutostartTarget::ThisProgram || target == AutostartTarget::OtherCommand;
}

AutostartTarget repairAutostart(const QString &programPath, const QString &path)
{
    const AutostartTarget target = autostartTarget(programPath, path);
    if (target != AutostartTarget::MissingProgram)
        return target;
    qCWarning(lcApp).noquote() << "the autostart entry" << path << "names a program that is not there;"
                               << "written anew for" << programPath;
    setAutostartEnabled(true, programPath, path);
    return autostartTarget(programPath, path);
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
        if ((QFile::exists(path) || QFileInfo(path).isSymLink()) && !QFile::remove(path)) {
            qCWarning(lcApp) << "cannot remove the autostart entry" << path;
            return false;
        }
        qCDebug(lcApp) << "autostart entry removed:" << path;
        return true;
    }
    const QByteArray entry = autostartEntry(programPath);
    QString error = QStringLiteral("no packaged entry");
    if (entry.isEmpty() || !replaceOwnFile(path, entry, &error)) {
        qCWarning(lcApp).noquote() << "cannot write the autostart entry" << path + QLatin1Char(':') << error;
        return false;
    }
    qCDebug(lcApp) << "autostart entry written:" << path;
    return true;
}
