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
// Times are UTC. Each alert is appended and synced to disk at once, so a
// crash loses at most the line being written. A file that does not read
// back (a torn line, foreign content, far too big) is set aside as
// alerts.log.damaged and a fresh one is started. Entries older than seven
// days are dropped, and past maxEntries the oldest go, so the file stays
// small however busy the room.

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

    // Reads the file. Entries older than keptDays before now are dropped,
    // and so are the oldest past maxEntries. Returns false when the file
    // is damaged.
    bool load(const QDateTime &now = QDateTime::currentDateTimeUtc(), LoadMode mode = Tidy);

    // Appends one alert to the file and syncs it. Returns false when the
    // file could not be written; the alert is kept in memory all the same.
    bool append(const PastAlert &record);

    // The alerts within keptDays before now, newest first, at most count.
    QVector<PastAlert> recent(int count, const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    QString filePath() const { return path; }
    // Where a damaged file goes.
    QString damagedPath() const { return path + QStringLiteral(".damaged"); }

private:
    void dropBefore(const QDateTime &oldest);
    bool rewrite();
    void setAside();

    QString path;
    QVector<PastAlert> entries; // oldest first
};

// "Today 14:03", "Yesterday 09:12", else "Mon 14 Dec 08:30", in local time.
QString recentAlertText(const QDateTime &when, const QDateTime &now = QDateTime::currentDateTime());

// What went out for an alert: "popup, sound, switch", or "nothing ticked".
QString alertOutputsText(const PastAlert &record);

// The report of kestrin-control --history: one line per alert of the last
// seven days, newest first, or a line saying there were none.
QString alertHistoryReport(const AlertHistory &history,
                           const QDateTime &now = QDateTime::currentDateTime());
