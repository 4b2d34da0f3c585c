#pragma once

#include <QLibrary>
#include <QString>

extern const QString alertSoundPath;
extern const QString appIconPath;
extern const QString appTitle;

// The optional overlay hook library, resolved by the main window.
extern QLibrary hookLibrary;
