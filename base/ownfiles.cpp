#include "ownfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// More copies than anyone keeps by hand; past them nothing more is kept.
constexpr int maxAsideNames = 100;

QString asideName(const QString &path, const QString &suffix, int n)
{
    return n == 1 ? path + suffix : path + suffix + QLatin1Char('.') + QString::number(n);
}

#ifdef Q_OS_UNIX
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder's entries on the disk too (a rename, a new file); some file
// systems cannot sync a folder (EINVAL), their entries are as durable as
// they get.
void syncFolder(const QString &folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::fsync(dir);
    ::close(dir);
}

OwnFileRead readOpened(int fd, qint64 maxBytes, QByteArray *content)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return OwnFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return OwnFileRead::NotRegular;
    if (info.st_size > maxBytes)
        return OwnFileRead::TooLarge;
    QByteArray data(int(maxBytes) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return OwnFileRead::Failed;
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxBytes) // grew since the fstat
        return OwnFileRead::TooLarge;
    data.truncate(int(total));
    *content = data;
    return OwnFileRead::Read;
}
#endif

} // namespace

OwnFileRead readOwnFile(const QString &path, qint64 maxBytes, QByteArray *content, OwnFileLinks links)
{
    const bool follow = links == OwnFileLinks::Followed;
    content->clear();
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // Asked before opening, so that a FIFO is never opened at all; the
    // open below follows no link (unless asked to) and waits for no
    // writer, and the descriptor is asked again, for whatever took the
    // name meanwhile.
    struct stat info;
    if ((follow ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? OwnFileRead::Missing : OwnFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return OwnFileRead::NotRegular;
    if (info.st_size > maxBytes)
        return OwnFileRead::TooLarge;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT)
            return OwnFileRead::Missing;
        return errno == ELOOP ? OwnFileRead::NotRegular : OwnFileRead::Failed;
    }
    const OwnFileRead result = readOpened(fd, maxBytes, content);
    ::close(fd);
    return result;
#else
    const QFileInfo info(path);
    if (!info.exists() && (follow || !info.isSymLink()))
        return OwnFileRead::Missing;
    if ((!follow && info.isSymLink()) || !info.isFile())
        return OwnFileRead::NotRegular;
    if (info.size() > maxBytes)
        return OwnFileRead::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OwnFileRead::Failed;
    const QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return OwnFileRead::TooLarge;
    *content = data;
    return OwnFileRead::Read;
#endif
}

bool replaceOwnFile(const QString &path, const QByteArray &content, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
#ifdef Q_OS_UNIX
    // Not QSaveFile: it resolves a link at the path and writes its target,
    // which for a dangling link is a new file somewhere else. A rename
    // replaces the link itself.
    QTemporaryFile file(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(content) != content.size() || !file.flush()) {
        why = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        why = systemError();
        return false;
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = systemError();
        return false;
    }
    file.setAutoRemove(false); // it is the file at path now
    syncFolder(folder);
    return true;
#else
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
#endif
}

bool appendOwnLine(const QString &path, const QByteArray &header, const QByteArray &line, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? QStringLiteral("it is a link") : systemError();
        return false;
    }
    struct stat info;
    QByteArray data;
    bool done = false;
    if (::fstat(fd, &info) != 0) {
        why = systemError();
    } else if (!S_ISREG(info.st_mode)) {
        why = QStringLiteral("it is not a regular file");
    } else {
        char last = '\n';
        if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1)
            last = 0;
        data = info.st_size == 0 ? QByteArray(header + line) : last == '\n' ? line : QByteArray('\n' + line);
        qint64 total = 0;
        while (total < data.size()) {
            const ssize_t put = ::write(fd, data.constData() + total, size_t(data.size() - total));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            total += put;
        }
        done = total == data.size() && ::fsync(fd) == 0;
        if (!done)
            why = systemError();
    }
    ::close(fd);
    if (done && info.st_size == 0)
        syncFolder(folder);
    return done;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        why = file.errorString();
        return false;
    }
    QByteArray data = line;
    if (file.size() == 0) {
        data.prepend(header);
    } else {
        char last = 0;
        if (!file.seek(file.size() - 1) || !file.getChar(&last) || last != '\n')
            data.prepend('\n');
    }
    if (file.write(data) != data.size() || !file.flush()) {
        why = file.errorString();
        return false;
    }
    return true;
#endif
}

QString moveAsideOwnFile(const QString &path, const QString &suffix)
{
    for (int n = 1; n <= maxAsideNames; ++n) {
        const QString aside = asideName(path, suffix, n);
#ifdef Q_OS_UNIX
        // rename(2) itself, not QFile::rename, which falls back to copying
        // (and so to opening a FIFO); and never over an earlier copy.
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return QString();
        // A file system that cannot refuse to replace: asked first.
        struct stat info;
        if (::lstat(to.constData(), &info) == 0)
            continue;
        if (::rename(from.constData(), to.constData()) == 0)
            return aside;
        return QString();
#else
        if (QFileInfo::exists(aside))
            continue;
        return QFile::rename(path, aside) ? aside : QString();
#endif
    }
    return QString();
}

QString keepCopyAside(const QString &path, const QString &suffix, const QByteArray &content)
{
    for (int n = 1; n <= maxAsideNames; ++n) {
        const QString aside = asideName(path, suffix, n);
        QFile copy(aside);
        // NewOnly: never an earlier copy, nor through a link.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
                continue;
            return QString();
        }
        bool written = copy.write(content) == content.size() && copy.flush();
#ifdef Q_OS_UNIX
        written = written && ::fsync(copy.handle()) == 0;
#endif
        if (!written) {
            copy.close();
            copy.remove();
            return QString();
        }
        return aside;
    }
    return QString();
}
