#pragma once

// A settings folder on a small file system that is full: a tmpfs mounted
// over the store's folder in a mount namespace of this thread's own (so
// nothing outside the test sees it, and it goes with the process), holding
// the store as it was and filled to the last byte. Needs root; without it
// the fixture says so and the test skips.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "testwindow.h"

class FullStore
{
public:
    // Why the fixture cannot be had here, or empty.
    static QString unavailable()
    {
        if (geteuid() != 0)
            return QStringLiteral("a full file system needs root (a private tmpfs mount)");
        static const bool privateMounts =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return privateMounts ? QString() : QStringLiteral("no private mount namespace here");
    }

    explicit FullStore(const TestHome &home)
        : folder(QFile::encodeName(home.storeFolder()))
    {
        const QByteArray content = home.readStore();
        QDir().mkpath(home.storeFolder());
        mounted = mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (!mounted)
            return;
        if (!content.isEmpty())
            home.writeStore(content);
        QFile fill(home.storeFolder() + QStringLiteral("/fill"));
        if (fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(4096, 'x');
            while (fill.write(block) == block.size()) {
            }
            const QByteArray byte(1, 'x');
            while (fill.write(byte) == 1) {
            }
        }
    }
    ~FullStore()
    {
        if (mounted)
            umount2(folder.constData(), MNT_DETACH);
    }
    FullStore(const FullStore &) = delete;
    FullStore &operator=(const FullStore &) = delete;

    bool isMounted() const { return mounted; }

private:
    QByteArray folder;
    bool mounted = false;
};
