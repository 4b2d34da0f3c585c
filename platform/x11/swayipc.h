#pragma once

// sway's own way to show the desktop: sway has no show-desktop mode, so
// its IPC (the socket SWAYSOCK names) switches to a workspace with no
// window on it, the lowest-numbered one not in use; the user's windows stay
// on theirs, one workspace switch away. Windows the window manager does not
// manage (the alert popup) stay in view on every workspace.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// True where SWAYSOCK names sway's socket.
bool inSwaySession();

// Switches to an empty workspace; false (nothing changed) without sway or
// when sway refuses.
bool swayShowDesktop();

// The free area of the focused workspace's output (less swaybar), which
// sway gives X clients no other way (XWayland has no _NET_WORKAREA). False
// without sway.
bool swayFreeArea(int &x, int &y, int &width, int &height);
bool swayFocusedWorkspaceArea(const QJsonDocument &workspaces, int &x, int &y, int &width, int &height);

// The number of the workspace to switch to, from sway's GET_WORKSPACES
// answer: the lowest number from 1 on that no workspace has. 0 where the
// answer is not a list.
int swayEmptyWorkspace(const QJsonDocument &workspaces);

// One message of sway's (i3's) IPC: "i3-ipc", the payload's length and
// the message type as 32-bit numbers in the machine's own order, then the
// payload.
QByteArray swayMessage(quint32 type, const QByteArray &payload);
