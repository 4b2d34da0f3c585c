// Every text of the panel fits its widget at the scale the test runs with:
// registered once at 1x and once at 2x (QT_SCALE_FACTOR), with the
// program's high-DPI attributes and its look, as the program starts.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QtTest>

#include "app/highdpi.h"
#include "app/look.h"
#include "app/mainwindow.h"

class HighDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scaleAsAsked();
    void everyTextFits();
    void cleanupTestCase();

private:
    MainWindow *window = nullptr;
};

void HighDpiTest::initTestCase()
{
    applyLook();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void HighDpiTest::scaleAsAsked()
{
    const qreal wanted = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    QCOMPARE(window->devicePixelRatioF(), wanted);
    // The layout is in the toolkit's pixels: the same panel at every scale.
    QCOMPARE(window->size(), QSize(548, 493));
}

namespace {

// Room for the text inside a button, as the style lays it out.
int textRoom(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(element, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The width the text's glyphs cover: the advance would count the spacing
// after the last one too.
int inkWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(text).width();
}

} // namespace

void HighDpiTest::everyTextFits()
{
    QStringList cut;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText
            || Qt::mightBeRichText(label->text()))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
        const int need = inkWidth(label->fontMetrics(), label->text());
        if (need > room)
            cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(label->objectName(), label->text()).arg(need).arg(room);
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty())
            continue;
        const int need = inkWidth(button->fontMetrics(), plain(button->text()));
        const int room = textRoom(button);
        if (need > room)
            cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(button->objectName(), button->text()).arg(need).arg(room);
    }
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            const int need = inkWidth(bar->fontMetrics(), plain(bar->tabText(i)));
            if (need > bar->tabRect(i).width())
                cut << QStringLiteral("tab \"%1\": %2 > %3").arg(bar->tabText(i)).arg(need).arg(bar->tabRect(i).width());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void HighDpiTest::cleanupTestCase()
{
    delete window;
}

int main(int argc, char *argv[])
{
    enableHighDpiScaling();
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "highdpi_texts.moc"
