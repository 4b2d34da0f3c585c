#pragma once

#include <QByteArray>
#include <QString>

// The small files the program keeps for itself (the alert history, the
// autostart entry), read and replaced so that whatever is found at their
// place cannot hang the program or send a write elsewhere: a FIFO or a
// device is never opened blocking, a link is never followed, a file far
// larger than any of ours is not read.

enum class OwnFileRead {
    Missing,    // nothing at the path
    Read,       // a regular file, its content read whole
    NotRegular, // a link, a FIFO, a device, a folder: not opened
    TooLarge,   // a regular file over the limit: not read
    Failed,     // could not be opened or read (permissions, I/O)
};

// Reads the regular file at path, of at most maxBytes, into content. A link
// counts as NotRegular, unless links are followed: then what it leads to
// is asked (still never opened blocking).
enum class OwnFileLinks { NotFollowed, Followed };
OwnFileRead readOwnFile(const QString &path, qint64 maxBytes, QByteArray *content,
                        OwnFileLinks links = OwnFileLinks::NotFollowed);

// Replaces whatever is at path (a link itself, not its target) with a
// regular file holding content, through a file written and synced beside
// it. False with the reason in error when the old one is left in place.
bool replaceOwnFile(const QString &path, const QByteArray &content, QString *error = nullptr);

// Appends one line (ending in a newline) to the regular file at path, and
// syncs it: created with header first when missing or empty; started on a
// fresh line when the file ends in a torn one. False with the reason in
// error when nothing could be written, or the path holds no regular file.
bool appendOwnLine(const QString &path, const QByteArray &header, const QByteArray &line,
                   QString *error = nullptr);

// The first of path + suffix, path + suffix + ".2", ".3", ... that is free,
// for a copy kept aside: an earlier copy is never overwritten.

// Moves whatever is at path (a FIFO and a link as they are, unopened) to
// such a free name. Returns the new name, or an empty string when nothing
// was moved.
QString moveAsideOwnFile(const QString &path, const QString &suffix);

// Writes content as a new file at such a free name. Returns the name, or
// an empty string when no copy could be written.
QString keepCopyAside(const QString &path, const QString &suffix, const QByteArray &content);
