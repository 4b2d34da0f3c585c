#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

// What happened while the user was away: every alert of the last seven
// days, with what went out for it, kept in a small append-only file in the
// user's state folder ($XDG_STATE_HOME/kestrin-control/alerts.log).
//
// The file is text, one alert a line after a header line:
//   # kestrin-control alert history 1
//   2026-12-18T14:03:05.120Z popup=1 sound=0 switch=1
// Times are UTC. Each alert is appended and synced to disk at once, on a
// line of its own even after a torn one, so a crash or a full disk loses
// at most the line being written. Lines that do not read back are skipped
// and the rest kept; at the start such a file is copied aside unchanged
// (alerts.log.damaged) and rewritten clean. Whatever is not a history of
// ours (no header, not a regular file, far too big) is moved aside unread
// and a fresh one is started. An earlier copy aside is never replaced: the
// next takes alerts.log.damaged.2, .3, ... Entries older than seven days
// are dropped, and past maxEntries the oldest go, so the file stays small
// however busy the room.

struct PastAlert
{
    QDateTime time;            // UTC
    bool popup = false;        // the popup, or the tray message over a full-screen application
    bool sound = false;        // the chime
    bool windowSwitch = false; // the window switch

    bool operator==(const PastAlert &other) const
    {
        return time == other.time && popup == other.popup && sound == other.sound
            && windowSwitch == other.windowSwitch;
    }
};

class AlertHistory
{
public:
    static constexpr int keptDays = 7;
    static constexpr int maxEntries = 1000;
    // A file larger than this is not read: no history of ours grows so big.
    static constexpr qint64 maxFileBytes = 256 * 1024;

    // The file in the user's state folder.
    static QString defaultFilePath();

    explicit AlertHistory(const QString &filePath = defaultFilePath());

    // How load treats the file: Tidy rewrites it without the entries it
    // drops and sets a damaged one aside; ReadOnly leaves it as it is.
    enum LoadMode { Tidy, ReadOnly };

    // What the last load found wrong with the file.
    enum class Damage {
        None,
        LinesSkipped, // lines that did not read back; the others are kept
        Unreadable,   // not a history of ours, or not a regular file: nothing read
    };

    // Reads the file. Entries older than keptDays before now are dropped,
    // and so are the oldest past maxEntries. Returns false when the file
    // is damaged (see damage()).
    bool load(const QDateTime &now = QDateTime::currentDateTimeUtc(), LoadMode mode = Tidy);
    Damage damage() const { return found; }
    int skippedLines() const { return skipped; }
    // Where the last load kept the damaged file or its copy, if anywhere.
    QString asidePath() const { return aside; }

    // Appends one alert to the file and syncs it. Returns false when the
    // file could not be written (writeError() tells why); the alert is kept
    // in memory all the same.
    bool append(const PastAlert &record);
    QString writeError() const { return error; }

    // The alerts within keptDays before now, newest first by their time
    // (whatever the order they came in, as after a clock was set back), at
    // most count. The menu and --history both show this.
    QVector<PastAlert> recent(int count, const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    QString filePath() const { return path; }
    // The name a damaged file or its copy takes, or the first of them.
    static const char *const damagedSuffix;

private:
    bool placeIsFree();
    void insertSorted(const PastAlert &record);
    void dropBefore(const QDateTime &oldest);
    bool rewrite();

    QString path;
    QVector<PastAlert> entries; // oldest first, by time
    Damage found = Damage::None;
    int skipped = 0;
    QString aside;
    QString error;
    bool keepOut = false; // what load found could not be set aside
};

// "Today 14:03:05", "Yesterday 09:12:40", else "Mon 14 Dec 08:30:00", in
// local time.
QString recentAlertText(const QDateTime &when, const QDateTime &now = QDateTime::currentDateTime());

// What went out for an alert: "popup, sound, switch", or "nothing ticked".
QString alertOutputsText(const PastAlert &record);

// One alert as the menu and --history show it: "Today 06:46:12 popup, sound".
QString pastAlertText(const PastAlert &record, const QDateTime &now = QDateTime::currentDateTime());

// The report of kestrin-control --history: one line per alert of the last
// seven days, newest first, or a line saying there were none.
QString alertHistoryReport(const AlertHistory &history,
                           const QDateTime &now = QDateTime::currentDateTime());
