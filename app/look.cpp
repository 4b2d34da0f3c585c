#include "look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette = QApplication::palette();
    const QColor dark(53, 53, 53);
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(dark, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::white, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(25, 25, 25), Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::AlternateBase, QBrush(dark, Qt::SolidPattern));
    // Every tool tip the program draws (the panel's, the value tips, the
    // tray icon's where Qt draws it) is dark like the panel, in white text
    // and a white frame: a white base would make the text unreadable
    // white on white, or a glaring box on the dark panel.
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(25, 25, 25), Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::ToolTipText, QBrush(Qt::white, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::white, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(dark, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::ButtonText, QBrush(Qt::white, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::BrightText, QBrush(Qt::red, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Highlight, QBrush(QColor(42, 130, 218), Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::black, Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(Qt::darkGray, Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, QBrush(Qt::darkGray, Qt::SolidPattern));
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);

    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Without the embedded face the default font keeps the 12-pixel size.
    QFont font = families.isEmpty() ? QApplication::font() : QFont(families.first(), 9, -1, false);
    font.setPixelSize(12);
    QApplication::setFont(font);
}
