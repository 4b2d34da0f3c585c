#include "alerthistory.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

#include "base/logging.h"
#include "base/ownfiles.h"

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

bool earlier(const PastAlert &a, const PastAlert &b)
{
    return a.time < b.time;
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
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 4)
        return false;
    record->time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
    return record->time.isValid() && record->time.timeSpec() == Qt::UTC
        && parseFlag(fields[1], "popup", &record->popup) && parseFlag(fields[2], "sound", &record->sound)
        && parseFlag(fields[3], "switch", &record->windowSwitch);
}
// The entries of the whole content, oldest first, and the number of lines
// that did not read back; false where it is not a history of ours.
bool parseContent(const QByteArray &content, QVector<PastAlert> *entries, int *skipped)
{
    *skipped = 0;
    if (content.isEmpty())
        return true;
    if (!content.startsWith(header))
        return false;
    // A last line without its newline is kept when it is whole: only the
    // newline was lost.
    const QList<QByteArray> lines = content.mid(header.size()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break; // after the last newline
        PastAlert record;
        if (parseLine(lines[i], &record))
            entries->append(record);
        else
            ++*skipped;
    }
    std::stable_sort(entries->begin(), entries->end(), earlier);
    return true;
}

} // namespace

const char *const AlertHistory::damagedSuffix = ".damaged";

QString AlertHistory::defaultFilePath()
{
    return stateFolder() + QStringLiteral("/kestrin-control/alerts.log");
}

AlertHistory::AlertHistory(const QString &filePath)
    : path(filePath)
{
}

bool AlertHistory::load(const QDateTime &now, LoadMode mode)
{
    entries.clear();
    found = Damage::None;
    skipped = 0;
    aside.clear();
    keepOut = false;
    QByteArray content;
    const OwnFileRead read = readOwnFile(path, maxFileBytes, &content);
    if (read == OwnFileRead::Missing)
        return true;
    QVector<PastAlert> parsed;
    if (read != OwnFileRead::Read || !parseContent(content, &parsed, &skipped)) {
        found = Damage::Unreadable;
        if (mode == Tidy) {
            // Moved as it is, unopened: a FIFO or a link too.
            aside = moveAsideOwnFile(path, QLatin1String(damagedSuffix));
            if (!aside.isEmpty())
                qCWarning(lcAlerts).noquote() << "alert history: unreadable file set aside as" << aside;
            else
                qCWarning(lcAlerts).noquote() << "alert history: unreadable file" << path << "cannot be set aside";
        }
        keepOut = aside.isEmpty();
        return false;
    }
    entries = parsed;
    const int before = entries.size();
    dropBefore(now.addDays(-keptDays));
    if (entries.size() > maxEntries)
        entries.remove(0, entries.size() - maxEntries);
    if (skipped > 0) {
        found = Damage::LinesSkipped;
        qCWarning(lcAlerts).noquote() << "alert history:" << skipped << "damaged lines skipped in" << path;
        if (mode == Tidy) {
            // Rewritten clean only once a copy of it is safe; else it stays
            // as it is, its bad lines skipped at every read.
            aside = keepCopyAside(path, QLatin1String(damagedSuffix), content);
            if (aside.isEmpty())
                qCWarning(lcAlerts).noquote() << "alert history: no copy of the damaged file could be kept";
            else if (rewrite())
                qCWarning(lcAlerts).noquote() << "alert history: damaged file kept as" << aside;
        }
    } else if (entries.size() != before && mode == Tidy) {
        rewrite();
    }
    return found == Damage::None;
}

bool AlertHistory::append(const PastAlert &record)
{
    insertSorted(record);
    if (!placeIsFree())
        return false;
    if (entries.size() > maxEntries) {
        // Drop a quarter at once, so the file is not rewritten at every
        // alert of a busy room.
        entries.remove(0, entries.size() - maxEntries * 3 / 4);
        dropBefore(record.time.addDays(-keptDays));
        return rewrite();
    }
    error.clear();
    if (!appendOwnLine(path, header, formatLine(record), &error)) {
        qCWarning(lcAlerts).noquote() << "alert history: cannot write" << path + QLatin1Char(':') << error;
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

// What load found at the path and could not set aside is nobody's history
// to append to or to replace, unless it has gone meanwhile or can be moved
// aside now.
bool AlertHistory::placeIsFree()
{
    if (!keepOut)
        return true;
    QByteArray unread;
    if (readOwnFile(path, 0, &unread) != OwnFileRead::Missing) {
        aside = moveAsideOwnFile(path, QLatin1String(damagedSuffix));
        if (aside.isEmpty()) {
            error = QStringLiteral("what is there is no alert history and cannot be set aside");
            qCWarning(lcAlerts).noquote() << "alert history: not written," << path << error;
            return false;
        }
        qCWarning(lcAlerts).noquote() << "alert history: unreadable file set aside as" << aside;
    }
    keepOut = false;
    return true;
}

// Kept in order of time, whatever the order the alerts came in: one stamped
// by a clock set back must not hide the ones before it.
void AlertHistory::insertSorted(const PastAlert &record)
{
    entries.insert(std::upper_bound(entries.begin(), entries.end(), record, earlier), record);
}

void AlertHistory::dropBefore(const QDateTime &oldest)
{
    // Cuts everything before the first entry that is recent enough, which relies on the ascending
    // order. If none is, firstKept is the end and the list becomes empty.
    const auto firstKept = std::find_if(entries.begin(), entries.end(),
                                        [&](const PastAlert &r) { return r.time >= oldest; });
    entries.erase(entries.begin(), firstKept);
}

// The whole file anew, through a file that replaces the old one (or
// whatever took its name) only once it is complete and synced.
bool AlertHistory::rewrite()
{
    QByteArray content = header;
    for (const PastAlert &record : qAsConst(entries))
        content += formatLine(record);
    error.clear();
    if (!replaceOwnFile(path, content, &error)) {
        qCWarning(lcAlerts).noquote() << "alert history: cannot rewrite" << path + QLatin1Char(':') << error;
        return false;
    }
    return true;
}

QString recentAlertText(const QDateTime &when, const QDateTime &now)
{
    const QDateTime local = when.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = local.toString(QStringLiteral("HH:mm:ss"));
    if (local.date() == today)
        return QStringLiteral("Today ") + time;
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    // Fixed English names, as the rest of the program's texts.
    return QLocale::c().toString(local, QStringLiteral("ddd d MMM HH:mm:ss"));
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

QString pastAlertText(const PastAlert &record, const QDateTime &now)
{
    return recentAlertText(record.time, now) + QLatin1Char(' ') + alertOutputsText(record);
}

QString alertHistoryReport(const AlertHistory &history, const QDateTime &now)
{
    const QVector<PastAlert> alerts = history.recent(AlertHistory::maxEntries, now);
    if (alerts.isEmpty())
        return QStringLiteral("No alerts in the last %1 days.\n").arg(AlertHistory::keptDays);
    QString report;
    for (const PastAlert &record : alerts)
        report += pastAlertText(record, now) + QLatin1Char('\n');
    return report;
}
