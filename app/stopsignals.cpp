#include "app/stopsignals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "base/logging.h"
#include "base/watchthread.h"

namespace {

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

int wakeFds[2] = {-1, -1};
volatile sig_atomic_t stoppedBy = 0;

extern "C" void onStopSignal(int signal)
{
    // Only what a signal handler may do: note it and wake the main loop.
    stoppedBy = signal;
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnStopSignals(QObject *parent)
{
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    new ReadableWatch(wakeFds[0], [] {
        char bytes[16];
        while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
        }
        qCInfo(lcApp).noquote() << "Stop asked by signal" << int(stoppedBy) << "- quitting";
        QCoreApplication::quit();
    }, parent);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : stopSignals)
        ::sigaction(signal, &action, nullptr);
}

void endByStopSignal()
{
    const int signal = stoppedBy;
    if (!signal)
        return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

#else

void quitOnStopSignals(QObject *) {}
void endByStopSignal() {}

#endif
