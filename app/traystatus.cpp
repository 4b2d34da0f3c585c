#include "traystatus.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "alerts/desktopnotifier.h"
#include "base/constants.h"

namespace {

constexpr int iconSize = 128;

QImage greyed(const QImage &image)
{
    // The caller passes premultiplied pixels, whose colours are already scaled by alpha. Grey has
    // to be worked out from the unscaled colours, or soft edges would come out wrong.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // Lightened a little, so a grey eye reads as "off" on dark
            // panels too.
            const int g = 64 + qGray(p) / 2;
            // g runs from 64 for black to 64 + 255 / 2 = 191 for white, so it stays within a byte.
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return grey;
}

QIcon drawIcon(GuardState state)
{
    QImage image = QImage(appIconPath)
                       .scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (state == GuardState::AlertsOff || state == GuardState::NoSensor)
        image = greyed(image);
    const QColor red(220, 30, 30);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state == GuardState::NoSensor) {
        // Struck out from corner to corner.
        painter.setPen(QPen(red, iconSize / 8.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(iconSize * 0.15, iconSize * 0.15), QPointF(iconSize * 0.85, iconSize * 0.85));
    } else if (state == GuardState::SensorFailing) {
        // A red disc with a white bar in the lower right corner.
        const QRectF disc(iconSize * 0.5, iconSize * 0.5, iconSize * 0.5, iconSize * 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        // The disc spans 64 to 128 both ways, centred at 96. The bar runs from y = 76.8 to 99.84
        // and the dot below is centred at 113.92: an exclamation mark.
        painter.drawRect(QRectF(disc.center().x() - iconSize * 0.04, disc.top() + iconSize * 0.1, iconSize * 0.08,
                                iconSize * 0.18));
        painter.drawEllipse(QPointF(disc.center().x(), disc.bottom() - iconSize * 0.11), iconSize * 0.045,
                            iconSize * 0.045);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QString composeToolTip(const QString &title, const QStringList &lines)
{
    QStringList all{title};
    all += lines;
    return all.join(QLatin1Char('\n'));
}

TrayStatus::TrayStatus(QSystemTrayIcon *t)
    : QObject(t)
    , tray(t)
    , notifier(new DesktopNotifier(this))
    , stateNotifier(new DesktopNotifier(this))
{
    notifier->setTrayIcon(tray);
    stateNotifier->setTrayIcon(tray);
    // A "not guarding" message left behind would outlive the truth.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { withdrawStateMessage(true); });
}

namespace {

constexpr int shownMs = 8000;

void send(DesktopNotifier *notifier, const QString &text, bool urgent)
{
    notifier->notify(QStringLiteral("Talvo Kestrin"), text,
                     urgent ? DesktopNotifier::Critical : DesktopNotifier::Normal, urgent ? 0 : shownMs);
}

} // namespace

void TrayStatus::notify(const QString &text, bool urgent)
{
    send(notifier, text, urgent);
}

void TrayStatus::tellState(GuardState state, const QString &text, bool urgent)
{
    stateTold = true;
    toldState = state;
    send(stateNotifier, text, urgent);
}

void TrayStatus::withdrawStateMessage(bool wait)
{
    if (!stateTold)
        return;
    stateTold = false;
    stateNotifier->withdraw(wait);
}

QIcon TrayStatus::iconFor(GuardState state)
{
    // Made once per state, on first use.
    static QMap<GuardState, QIcon> icons;
    auto found = icons.find(state);
    if (found == icons.end())
        found = icons.insert(state, state == GuardState::Guarding ? QIcon(appIconPath) : drawIcon(state));
    return *found;
}

void TrayStatus::setLine(int rank, const QString &text)
{
    if (text.isEmpty())
        lines.remove(rank);
    else
        lines.insert(rank, text);
    const QString tip = toolTip();
    if (tray->toolTip() != tip)
        tray->setToolTip(tip);
}

QString TrayStatus::toolTip() const
{
    // The line of what the icon shows comes first: a pause over the guard's
    // state, unless the sensor is missing or failing.
    QStringList shown = lines.values();
    if (showsPause() && lines.contains(PauseLine))
        shown.move(shown.indexOf(lines.value(PauseLine)), 0);
    return composeToolTip(appTitle, shown);
}

bool TrayStatus::showsPause() const
{
    const bool sensorTrouble = guardKnown && !GuardWatch::hasSensor(guardState);
    return paused && !sensorTrouble;
}

void TrayStatus::applyIcon()
{
    tray->setIcon(showsPause() ? pausedIcon : iconFor(guardState));
    const QString tip = toolTip();
    if (tray->toolTip() != tip)
        tray->setToolTip(tip);
}

void TrayStatus::showPaused(bool isPaused, const QIcon &icon)
{
    paused = isPaused;
    pausedIcon = icon;
    applyIcon();
}

void TrayStatus::showGuardState(GuardState state, const QString &sensor)
{
    guardKnown = true;
    guardState = state;
    const QString name = guardStateName(state);
    lines.insert(GuardLine, sensor.isEmpty() || state == GuardState::NoSensor ? name : name + QStringLiteral(": ") + sensor);
    applyIcon();
    emit guardStateShown(state);
    if (!stateTold || state == toldState)
        return;
    // Still not guarding, for another reason: the message says which.
    if (!GuardWatch::hasSensor(state) && !GuardWatch::hasSensor(toldState))
        tellSensorLost(state);
    else
        withdrawStateMessage();
}

void TrayStatus::tellSensorLost(GuardState state)
{
    tellState(state,
              state == GuardState::SensorFailing
                  ? QStringLiteral("The Kestrin sensor sends nothing: not guarding until it does.")
                  : QStringLiteral("The Kestrin sensor is gone: not guarding until it is back."),
              true);
}

void TrayStatus::tellSensorBack(GuardState state)
{
    tellState(state,
              state == GuardState::Guarding ? QStringLiteral("The Kestrin sensor is back: guarding again.")
                                            : QStringLiteral("The Kestrin sensor is back; alerts are off."),
              false);
}
