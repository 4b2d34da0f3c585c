#pragma once

// Opening a file manager window on the home folder, the freedesktop way:
// org.freedesktop.FileManager1.ShowFolders on the session bus where a file
// manager offers it (running, or started on demand by the bus), else
// xdg-open. Returns the name of the means used, or nullptr where neither is
// there. A ShowFolders call that fails later falls back to xdg-open.
const char *openFileManagerOnHome();
