#include "constants.h"

const QString alertSoundPath = QStringLiteral(":/sounds/doorbell1.wav");
const QString appIconPath = QStringLiteral(":/images/eye.png");
const QString appTitle = QStringLiteral("Talvo Kestrin Control");

QLibrary hookLibrary(QStringLiteral("CaptureDllWrapper"));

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
