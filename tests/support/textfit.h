#pragma once

// Whether every text of a widget tree is shown whole: each label's, button's
// and check box's text, each group box title, each tab and each list entry
// of a combo box lies inside the room its widget gives it, as the widget's
// own style and font lay it out (the program's look when the test applied
// it), and no label's text runs into a framed widget beside it. Returns one line per cut text, naming the widget, the text and how
// far it runs over; empty when all fit.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>

namespace textfit {

inline QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The width the text's glyphs cover: the advance would count the spacing
// after the last one too.
inline int inkWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(text).width();
}

inline QString over(const QWidget *w, const QString &text, const char *what, int need, int room)
{
    return QStringLiteral("%1 \"%2\": %3 %4 > %5")
        .arg(w->objectName(), text, QLatin1String(what)).arg(need).arg(room);
}

// Room for the text inside a button, as the style lays it out.
inline int buttonTextRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(element, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// Does a widget draw a box over its whole rectangle (a frame, a button, an
// edit field), so that a text running into it is covered or touches it?
inline bool boxed(const QWidget *w)
{
    if (auto *frame = qobject_cast<const QFrame *>(w))
        return frame->frameShape() != QFrame::NoFrame;
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QGroupBox *>(w);
}

// The lines of a label's text, where it lays them out (their advance, a
// pixel or so wider than the glyphs), must keep a pixel away from every
// boxed sibling: one on top covers the text, one beneath has its frame
// drawn through the letters.
inline void checkLabelClear(const QLabel *label, const QRect &room, QStringList &cut)
{
    const QWidget *parent = label->parentWidget();
    if (!parent)
        return;
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect lines = label->fontMetrics().boundingRect(room, flags, label->text())
                            .translated(label->pos()).adjusted(-1, -1, 1, 1);
    for (const QObject *child : parent->children()) {
        auto *other = qobject_cast<const QWidget *>(child);
        if (!other || other == label || other->isWindow() || !other->isVisibleTo(parent) || !boxed(other))
            continue;
        const QRect overlap = lines.intersected(other->geometry());
        if (!overlap.isEmpty())
            cut << QStringLiteral("%1 \"%2\": touches %3 by %4 x %5")
                       .arg(label->objectName(), label->text(), other->objectName())
                       .arg(overlap.width()).arg(overlap.height());
    }
}

// A label draws its text in its contents rectangle, a line centred or
// placed by its alignment, clipped by the widget's own rectangle.
inline void checkLabel(const QLabel *label, QStringList &cut)
{
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return;
    const QFontMetrics metrics = label->fontMetrics();
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    const int width = room.width() - qMax(0, label->indent());
    checkLabelClear(label, room, cut);
    if (!label->wordWrap()) {
        const int need = inkWidth(metrics, text);
        if (need > width)
            cut << over(label, text, "wide", need, width);
        return;
    }
    // Wrapped, no single word may be wider than a line, and all lines
    // must fit the height.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int need = inkWidth(metrics, word);
        if (need > width)
            cut << over(label, word, "wide", need, width);
    }
    const int lines = metrics.boundingRect(QRect(0, 0, width, 100000),
                                           int(label->alignment()) | Qt::TextWordWrap, text).height();
    if (lines > label->height())
        cut << over(label, text, "high", lines, label->height());
}

inline void checkGroupBox(const QGroupBox *box, QStringList &cut)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, box);
    if (!box->rect().contains(label))
        cut << over(box, box->title(), "ends at", label.right(), box->rect().right());
}

// The closed list shows its current entry in the edit field; any entry can
// be the current one.
inline void checkComboBox(const QComboBox *combo, QStringList &cut)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, combo).width();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int need = inkWidth(combo->fontMetrics(), text);
        if (!combo->itemIcon(i).isNull())
            need += combo->iconSize().width() + 4;
        if (need > room)
            cut << over(combo, text, "wide", need, room);
    }
}

inline QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>())
        checkLabel(label, cut);
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty())
            continue;
        const QString text = plain(button->text());
        const int need = inkWidth(button->fontMetrics(), text);
        const int room = buttonTextRoom(button);
        if (need > room)
            cut << over(button, text, "wide", need, room);
    }
    for (const QGroupBox *box : root->findChildren<QGroupBox *>())
        checkGroupBox(box, cut);
    for (const QComboBox *combo : root->findChildren<QComboBox *>())
        checkComboBox(combo, cut);
    for (const QTabBar *bar : root->findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = plain(bar->tabText(i));
            const int need = inkWidth(bar->fontMetrics(), text);
            if (need > bar->tabRect(i).width())
                cut << over(bar, text, "wide", need, bar->tabRect(i).width());
        }
    }
    return cut;
}

} // namespace textfit
