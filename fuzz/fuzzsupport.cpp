/*
 * Turns fuzzer bytes into typed values and readies the process for Qt code, with messages dropped,
 * folders under a fresh temporary root and no display or session bus.
 */
#include "fuzzsupport.h"

#include <QApplication>
#include <QtGlobal>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

std::int32_t FuzzInput::edgy32()
{
    static const std::int32_t edges[] = {0, 1, -1, 2, 100, 101, 360, 1000, 65535, 65536,
                                         INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1,
                                         INT_MAX / 10, INT_MAX / 1000 + 1};
    const std::uint8_t pick = u8();
    // The 16 edges share picks 0 to 31, two each: pick 9 gives edges[4], which is 100. Exhausted
    // input picks 0 and yields 0.
    if (pick < 2 * sizeof edges / sizeof edges[0])
        return edges[pick / 2];
    return i32();
}

std::vector<std::uint8_t> FuzzInput::bytes(std::size_t count)
{
    std::vector<std::uint8_t> out;
    while (count-- > 0 && !empty())
        out.push_back(u8());
    return out;
}

std::wstring FuzzInput::wide(std::size_t count)
{
    std::wstring out;
    // Each character takes four bytes; with five left, wide(3) returns two characters, the second
    // zero-padded.
    while (count-- > 0 && !empty())
        out.push_back(static_cast<wchar_t>(u32()));
    return out;
}

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void silenceDebugLog()
{
    qInstallMessageHandler(discard);
}

void startFuzzApplication()
{
    if (QCoreApplication::instance())
        return;
    char pattern[] = "/tmp/kestrin-fuzz-XXXXXX";
    const char *home = mkdtemp(pattern);
    if (!home)
        std::abort();
    const std::string root(home);
    // The variables must be set before the QApplication is constructed, which picks its platform
    // plugin then.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root + "/data"));
    const std::string runtime = root + "/run";
    mkdir(runtime.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    // QApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "kestrin-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
}
