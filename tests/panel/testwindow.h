#pragma once

// Shared fixtures of the panel and popup tests: a private settings store and
// data folder per case, the main window with the objects it never frees,
// and a capture of the debug lines.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QSound>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <QtTest>

#include <memory>

#include <sys/fsuid.h>
#include <unistd.h>

#include "alerts/qpopupwidget.h"
#include "app/mainwindow.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"

// A settings store and a generic data folder of their own, for as long as
// the object lives.
class TestHome
{
public:
    TestHome()
    {
        QDir().mkpath(config());
        QDir().mkpath(data());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
    }

    QString root() const { return dir.path(); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString data() const { return dir.path() + QStringLiteral("/data"); }
    QString storeFolder() const { return config() + QStringLiteral("/Talvo"); }
    QString storeFile() const { return storeFolder() + QStringLiteral("/Kestrin Application.conf"); }
    QString imageFile() const { return data() + QStringLiteral("/Talvo/KestrinNotification.png"); }

    void writeStore(const QByteArray &content) const
    {
        QDir().mkpath(storeFolder());
        QFile f(storeFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            qFatal("cannot write the test store");
    }

    QByteArray readStore() const
    {
        QFile f(storeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The "key=value" lines of the store file as they are on disk.
    QMap<QString, QString> storeEntries() const
    {
        QMap<QString, QString> entries;
        for (const QByteArray &line : readStore().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                entries.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return entries;
    }

private:
    QTemporaryDir dir;
};

using TestWindow = std::unique_ptr<MainWindow>;

inline TestWindow makeWindow()
{
    return TestWindow(new MainWindow);
}

// Collects the lines of the program's categories ("kestrin.*"), and apart
// the warnings among them.
class LogCapture
{
public:
    LogCapture()
    {
        current = this;
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines of one category, in order.
    QStringList lines(const char *category) const { return byCategory.value(QString::fromLatin1(category)); }
    QStringList warnings(const char *category) const { return warningsByCategory.value(QString::fromLatin1(category)); }
    void clear()
    {
        byCategory.clear();
        warningsByCategory.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (current && category.startsWith(QLatin1String("kestrin."))) {
            current->byCategory[category].append(message);
            if (type == QtWarningMsg)
                current->warningsByCategory[category].append(message);
        } else if (current && current->previous)
            current->previous(type, context, message);
    }

    inline static LogCapture *current = nullptr;
    QtMessageHandler previous = nullptr;
    QMap<QString, QStringList> byCategory;
    QMap<QString, QStringList> warningsByCategory;
};

// Takes write access to the store away for its lifetime: the folder becomes
// read-only, and the file too unless only the folder is locked (then the
// check for writability passes and the write itself fails). Root passes
// every permission check, so as root the file system is asked as an
// unprivileged user meanwhile (setfsuid acts on the calling thread only).
class StoreLock
{
public:
    enum Kind { FileAndFolder, FolderOnly };

    // Test rows: the lock's kind ("kind") and the debug line it causes on a
    // save ("line").
    static void addRows()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("read-only") << int(FileAndFolder) << QStringLiteral("writecheck fail");
        QTest::newRow("write fails") << int(FolderOnly)
                                     << QStringLiteral("settings sync fail: QSettings::AccessError");
    }

    StoreLock(const TestHome &home, Kind kind)
        : home(home)
    {
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        const QFileDevice::Permissions fileReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther;
        const QFileDevice::Permissions fileOpen = fileReadOnly | QFileDevice::WriteOwner
            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        QFile::setPermissions(home.root(), open);
        QFile::setPermissions(home.config(), open);
        QFile::setPermissions(home.storeFile(), kind == FileAndFolder ? fileReadOnly : fileOpen);
        QFile::setPermissions(home.storeFolder(), readOnly);
        if (asRoot)
            setfsuid(65534);
    }

    ~StoreLock()
    {
        if (asRoot)
            setfsuid(0);
        QFile::setPermissions(home.storeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
        QFile::setPermissions(home.storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    const TestHome &home;
    const bool asRoot = geteuid() == 0;
};
