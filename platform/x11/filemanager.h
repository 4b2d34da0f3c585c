#pragma once

// Opening a file manager window on the home folder, the freedesktop way,
// each means tried in turn until one works:
// org.freedesktop.FileManager1.ShowFolders on the session bus where a file
// manager offers it (running, or started on demand by the bus; not on MATE,
// whose Caja answers the call without a window), then
// xdg-open, then gio open. Returns the name of the first means that could
// be started, or nullptr where none is there. One that fails later (the
// call answered with an error, the program ended with a failure) hands on
// to the next; when none worked, the log says so.
const char *openFileManagerOnHome();
