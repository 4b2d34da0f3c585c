#include "swayipc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSet>

#include <cstring>

#include "app/logging.h"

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

bool swayShowDesktop()
{
    if (!inSwaySession())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(qgetenv("SWAYSOCK")));
    if (!socket.waitForConnected(timeoutMs)) {
        qCWarning(lcAlerts).noquote() << "sway's IPC did not answer:" << socket.errorString();
        return false;
    }
    const int number = swayEmptyWorkspace(QJsonDocument::fromJson(ask(socket, getWorkspaces, {})));
    if (number <= 0)
        return false;
    const QJsonDocument done =
        QJsonDocument::fromJson(ask(socket, runCommand, "workspace number " + QByteArray::number(number)));
    const bool switched = done.isArray() && done.array().at(0).toObject().value(QStringLiteral("success")).toBool();
    if (!switched)
        qCWarning(lcAlerts).noquote() << "sway did not switch to an empty workspace:"
                                      << done.toJson(QJsonDocument::Compact);
    return switched;
}
