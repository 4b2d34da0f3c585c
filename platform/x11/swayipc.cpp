#include "swayipc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSet>

#include <cstring>

#include "base/logging.h"

namespace {

constexpr quint32 runCommand = 0;
constexpr quint32 getWorkspaces = 1;
const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr int headerSize = 14;
constexpr int timeoutMs = 2000;

// Sends one message and reads sway's answer to it; empty when there is none.
QByteArray ask(QLocalSocket &socket, quint32 type, const QByteArray &payload)
{
    socket.write(swayMessage(type, payload));
    if (!socket.waitForBytesWritten(timeoutMs))
        return {};
    QByteArray answer;
    qint64 want = headerSize;
    while (answer.size() < want) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return {};
        answer += socket.read(want - answer.size());
        if (answer.size() == headerSize && want == headerSize) {
            if (!answer.startsWith(magic))
                return {};
            quint32 length = 0;
            std::memcpy(&length, answer.constData() + magic.size(), sizeof length);
            want = headerSize + qint64(length);
        }
    }
    return answer.mid(headerSize);
}

} // namespace

QByteArray swayMessage(quint32 type, const QByteArray &payload)
{
    QByteArray message = magic;
    const quint32 fields[] = {quint32(payload.size()), type};
    message.append(reinterpret_cast<const char *>(fields), sizeof fields);
    return message + payload;
}

int swayEmptyWorkspace(const QJsonDocument &workspaces)
{
    if (!workspaces.isArray())
        return 0;
    QSet<int> used;
    for (const QJsonValue &workspace : workspaces.array())
        used.insert(workspace.toObject().value(QStringLiteral("num")).toInt(-1));
    int number = 1;
    while (used.contains(number))
        ++number;
    return number;
}

bool inSwaySession()
{
    return !qgetenv("SWAYSOCK").isEmpty();
}

namespace {

// One request on a connection of its own; a null document where sway does
// not answer.
QJsonDocument swayAsk(quint32 type, const QByteArray &payload)
{
    if (!inSwaySession())
        return {};
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(qgetenv("SWAYSOCK")));
    if (!socket.waitForConnected(timeoutMs)) {
        qCWarning(lcAlerts).noquote() << "sway's IPC did not answer:" << socket.errorString();
        return {};
    }
    return QJsonDocument::fromJson(ask(socket, type, payload));
}

} // namespace

bool swayShowDesktop()
{
    const int number = swayEmptyWorkspace(swayAsk(getWorkspaces, {}));
    if (number <= 0)
        return false;
    const QJsonDocument done = swayAsk(runCommand, "workspace number " + QByteArray::number(number));
    const bool switched = done.isArray() && done.array().at(0).toObject().value(QStringLiteral("success")).toBool();
    if (!switched)
        qCWarning(lcAlerts).noquote() << "sway did not switch to an empty workspace:"
                                      << done.toJson(QJsonDocument::Compact);
    return switched;
}

bool swayFocusedWorkspaceArea(const QJsonDocument &workspaces, int &x, int &y, int &width, int &height)
{
    for (const QJsonValue &value : workspaces.array()) {
        const QJsonObject workspace = value.toObject();
        if (!workspace.value(QStringLiteral("focused")).toBool())
            continue;
        const QJsonObject rect = workspace.value(QStringLiteral("rect")).toObject();
        width = rect.value(QStringLiteral("width")).toInt();
        height = rect.value(QStringLiteral("height")).toInt();
        if (width <= 0 || height <= 0)
            return false;
        x = rect.value(QStringLiteral("x")).toInt();
        y = rect.value(QStringLiteral("y")).toInt();
        return true;
    }
    return false;
}

bool swayFreeArea(int &x, int &y, int &width, int &height)
{
    return swayFocusedWorkspaceArea(swayAsk(getWorkspaces, {}), x, y, width, height);
}
