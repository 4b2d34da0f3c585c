#include "constants.h"

#include <QDir>
#include <QFileInfo>

const QString alertSoundPath = QStringLiteral(":/sounds/doorbell1.wav");
const QString appIconPath = QStringLiteral(":/images/eye.png");
const QString appTitle = QStringLiteral("Talvo Kestrin Control");

#ifdef Q_OS_WIN
// By name: Windows searches the program's folder and the system folders
// before the current one (safe DLL search mode).
QLibrary hookLibrary(QStringLiteral("CaptureDllWrapper"));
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
