/*
 * Keeps the alerts in a list ordered oldest first and mirrors that list in a text file. load fills
 * the list from the file and must come before append, or a later rewrite would replace the stored
 * alerts with the new ones alone. append normally adds one line at the end of the file, and turns
 * to rewrite once the list has outgrown maxEntries. recent reads the list from its end, and the
 * text functions at the bottom turn its records into the report. formatLine and parseLine are a
 * pair: a change to one needs the same change in the other.
 */
#include "alerthistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include "app/logging.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The newline belongs to the header, so parseContent finds the first record directly behind it. A
// file that starts with anything else counts as damaged.
const QByteArray header = QByteArrayLiteral("# kestrin-control alert history 1\n");

QString stateFolder()
{
#ifdef Q_OS_UNIX
    // The XDG base directory rules: $XDG_STATE_HOME when it is an absolute
    // path, else ~/.local/state. (Qt 5 has no standard location for it.)
    const QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (QDir::isAbsolutePath(state))
        return state;
    return QDir::homePath() + QStringLiteral("/.local/state");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QByteArray flag(const char *name, bool value)
{
    return QByteArray(name) + (value ? "=1" : "=0");
}

// The conversion to UTC puts a Z at the end of the time. parseLine refuses a time without it.
QByteArray formatLine(const PastAlert &record)
{
    return record.time.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' ' + flag("popup", record.popup)
        + ' ' + flag("sound", record.sound) + ' ' + flag("switch", record.windowSwitch) + '\n';
}

// Accepts exactly the name, an equals sign and one digit. For popup the prefix has 6 characters,
// so "popup=1" passes with 7, while "popup=" and "popup=10" fail on their size.
bool parseFlag(const QByteArray &field, const char *name, bool *value)
{
    const QByteArray prefix = QByteArray(name) + '=';
    if (!field.startsWith(prefix) || field.size() != prefix.size() + 1)
        return false;
    const char c = field.at(prefix.size());
    if (c != '0' && c != '1')
        return false;
    *value = c == '1';
    return true;
}

bool parseLine(const QByteArray &line, PastAlert *record)
{
    // split keeps empty fields, so a doubled space gives five fields and the line is refused.
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 4)
        return false;
    record->time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
    // A time without a zone would parse as local time, so validity alone is not enough.
    return record->time.isValid() && record->time.timeSpec() == Qt::UTC
        && parseFlag(fields[1], "popup", &record->popup) && parseFlag(fields[2], "sound", &record->sound)
        && parseFlag(fields[3], "switch", &record->windowSwitch);
}

// The whole content, or false where it is not a history of ours. Every
// line, the last one too, ends in a newline: a line without one is a torn
// append.
bool parseContent(const QByteArray &content, QVector<PastAlert> *entries)
{
    // An empty file is a history without entries. append writes the header into it along with the
    // first alert.
    if (content.isEmpty())
        return true;
    if (!content.startsWith(header) || !content.endsWith('\n'))
        return false;
    const QByteArray body = content.mid(header.size());
    int start = 0;
    while (start < body.size()) {
        // The check for a final newline above means a newline is found each time, so end is never
        // -1 and the loop moves forward. A blank line gives one empty field and fails in
        // parseLine.
        const int end = body.indexOf('\n', start);
        PastAlert record;
        if (!parseLine(body.mid(start, end - start), &record))
            return false;
        entries->append(record);
        start = end + 1;
    }
    return true;
}

bool syncToDisk(QFile &file)
{
    // fsync reaches only what the system already holds, so Qt's own buffer has to be flushed
    // first.
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

QString AlertHistory::defaultFilePath()
{
    return stateFolder() + QStringLiteral("/kestrin-control/alerts.log");
}

AlertHistory::AlertHistory(const QString &filePath)
    : path(filePath)
{
}

// A missing file is a normal first start: true, with no entries. On damage the list stays empty,
// because the records are parsed into a separate vector and taken over only when the whole content
// is good.
bool AlertHistory::load(const QDateTime &now, LoadMode mode)
{
    entries.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    QVector<PastAlert> read;
    bool readable = file.size() <= maxFileBytes && file.open(QIODevice::ReadOnly);
    // The read is capped as well, so a file that grows after the size check still cannot bring in
    // more than one byte past the limit.
    if (readable)
        readable = parseContent(file.read(maxFileBytes + 1), &read);
    file.close();
    if (!readable) {
        if (mode == Tidy)
            setAside();
        return false;
    }
    entries = read;
    // A clock that was set back leaves lines out of order in the file, while dropBefore and recent
    // both rely on ascending times. The stable sort keeps alerts of the same time in file order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PastAlert &a, const PastAlert &b) { return a.time < b.time; });
    const int before = entries.size();
    dropBefore(now.addDays(-keptDays));
    if (entries.size() > maxEntries)
        entries.remove(0, entries.size() - maxEntries);
    // Only a load that dropped something writes the file. A failed rewrite does not change the
    // result, since the entries in memory are good.
    if (entries.size() != before && mode == Tidy)
        rewrite();
    return true;
}

bool AlertHistory::append(const PastAlert &record)
{
    entries.append(record);
    // The 1001st entry removes 251 and leaves 750, so at least 250 more alerts go out as plain
    // appends before the next rewrite.
    if (entries.size() > maxEntries) {
        // Drop a quarter at once, so the file is not rewritten at every
        // alert of a busy room.
        entries.remove(0, entries.size() - maxEntries * 3 / 4);
        dropBefore(record.time.addDays(-keptDays));
        // The new record is already in entries, so the rewrite stores it and no separate append
        // follows.
        return rewrite();
    }

    if (!QDir().mkpath(QFileInfo(path).path())) {
        qCWarning(lcAlerts) << "alert history: cannot create the folder of" << path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcAlerts) << "alert history: cannot open" << path << file.errorString();
        return false;
    }
    QByteArray line = formatLine(record);
    // Header and first alert go out in one write, so a new file does not need a second sync.
    if (file.size() == 0)
        line.prepend(header);
    if (file.write(line) != line.size() || !syncToDisk(file)) {
        qCWarning(lcAlerts) << "alert history: cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

QVector<PastAlert> AlertHistory::recent(int count, const QDateTime &now) const
{
    const QDateTime oldest = now.addDays(-keptDays);
    QVector<PastAlert> result;
    // Walks back from the newest entry. With ascending times, the first one that is too old ends
    // the search.
    for (auto it = entries.crbegin(); it != entries.crend() && result.size() < count; ++it) {
        if (it->time < oldest)
            break;
        result.append(*it);
    }
    return result;
}

void AlertHistory::dropBefore(const QDateTime &oldest)
{
    // Cuts everything before the first entry that is recent enough, which relies on the ascending
    // order. If none is, firstKept is the end and the list becomes empty.
    const auto firstKept = std::find_if(entries.begin(), entries.end(),
                                        [&](const PastAlert &r) { return r.time >= oldest; });
    entries.erase(entries.begin(), firstKept);
}

// The whole file anew, through a temporary file that replaces the old one
// only once it is complete and synced.
bool AlertHistory::rewrite()
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content = header;
    for (const PastAlert &record : qAsConst(entries))
        content += formatLine(record);
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the old file in place.
    file.write(content);
    if (!file.commit()) {
        qCWarning(lcAlerts) << "alert history: cannot rewrite" << path << file.errorString();
        return false;
    }
    return true;
}

void AlertHistory::setAside()
{
    // QFile::rename does not overwrite, so an earlier damaged copy has to go first and only the
    // latest is kept. If the move fails the file is deleted, because append would otherwise add
    // good lines to content that load refuses.
    QFile::remove(damagedPath());
    if (QFile::rename(path, damagedPath()))
        qCWarning(lcAlerts) << "alert history: damaged file set aside as" << damagedPath();
    else if (QFile::remove(path))
        qCWarning(lcAlerts) << "alert history: damaged file removed:" << path;
    else
        qCWarning(lcAlerts) << "alert history: damaged file" << path << "can be neither moved nor removed";
}

QString recentAlertText(const QDateTime &when, const QDateTime &now)
{
    // Days are compared by local calendar date, not by elapsed hours: at 00:10 an alert from 23:50
    // reads "Yesterday 23:50", though it is twenty minutes old.
    const QDateTime local = when.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == today)
        return QStringLiteral("Today ") + time;
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    // Fixed English names, as the rest of the program's texts.
    return QLocale::c().toString(local, QStringLiteral("ddd d MMM HH:mm"));
}

QString alertOutputsText(const PastAlert &record)
{
    QStringList outputs;
    if (record.popup)
        outputs << QStringLiteral("popup");
    if (record.sound)
        outputs << QStringLiteral("sound");
    if (record.windowSwitch)
        outputs << QStringLiteral("switch");
    return outputs.isEmpty() ? QStringLiteral("nothing ticked") : outputs.join(QStringLiteral(", "));
}

QString alertHistoryReport(const AlertHistory &history, const QDateTime &now)
{
    // The list never holds more than maxEntries after load or append, so this count asks for
    // everything within the kept days.
    const QVector<PastAlert> alerts = history.recent(AlertHistory::maxEntries, now);
    if (alerts.isEmpty())
        return QStringLiteral("No alerts in the last %1 days.\n").arg(AlertHistory::keptDays);
    QString report;
    for (const PastAlert &record : alerts)
        report += recentAlertText(record.time, now) + QStringLiteral("  ") + alertOutputsText(record)
            + QLatin1Char('\n');
    return report;
}
