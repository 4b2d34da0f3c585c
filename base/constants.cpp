#include "constants.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <vector>

#include <windows.h>
#endif

const QString alertSoundPath = QStringLiteral(":/sounds/doorbell1.wav");
const QString appIconPath = QStringLiteral(":/images/eye.png");
const QString appTitle = QStringLiteral("Talvo Kestrin Control");

#ifdef Q_OS_WIN
// By full path only, in the program's own folder: loaded by name, Windows
// would also try the current folder and every folder on PATH, where anyone
// may have put a library of that name.
static QString hookLibraryPath()
{
    std::vector<wchar_t> program(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
        if (length == 0)
            return QString();
        if (length < program.size()) {
            const QString path = QDir::fromNativeSeparators(QString::fromWCharArray(program.data(), int(length)));
            return QFileInfo(path).absolutePath() + QStringLiteral("/CaptureDllWrapper.dll");
        }
        if (program.size() > 65536)
            return QString();
        program.resize(program.size() * 2); // cut short: a longer path
    }
}
QLibrary hookLibrary(hookLibraryPath());
#else
// By absolute path only, in the program's own library folder: a bare name
// would go through the loader's search path, where an empty entry of
// LD_LIBRARY_PATH stands for the current folder.
static QString hookLibraryPath()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(program).absolutePath()
                           + QStringLiteral("/" KESTRIN_HOOK_LIBRARY_FROM_PROGRAM));
}
QLibrary hookLibrary(hookLibraryPath());
#endif

// The three embedded resource collections, registered before main() runs,
// after the constants above.
static int registerResources()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(sounds);
    Q_INIT_RESOURCE(fonts);
    return 0;
}
static const int resourcesRegistered = registerResources();
