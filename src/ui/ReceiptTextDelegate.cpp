// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptTextDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

#include "texts/Texts.h"

#include "ui/FocusKeys.h"
#include "ui/OemTextValidator.h"

namespace tamers2 {

namespace {

// Shows where the paper ends in the receipt's text, both in the painted cells and in the editor
// opened on one. RulerX() gives the position in both cases, from the x of the first character and
// the paper's width. An open editor follows a new width through paperWidthChanged, which
// createEditor() connects. Keys that LeavesTheGrid() accepts are taken from the editor: the text
// is committed, the editor closed and the key sent on to the view.
const QColor kRulerColour(0xd0, 0x50, 0x50);

// Where the paper ends in a line of `font` whose first character stands at `left`.
int RulerX(const QFont &font, int left, int characters)
{
    // A whole line measured at once: a character's advance need not be whole pixels.
    return left + QFontMetrics(font).horizontalAdvance(QString(characters, QLatin1Char('0')));
}

void DrawRuler(QPainter &painter, int x, int top, int bottom)
{
    painter.setPen(QPen(kRulerColour, 1, Qt::DotLine));
    painter.drawLine(x, top, x, bottom);
}

// The cell editor: the ruler where the paper ends and, in a margin of its
// own at the right, the count of characters against the paper's width,
// red once the line is wider.
class ReceiptLineEdit : public QLineEdit
{
public:
    ReceiptLineEdit(QWidget *parent, int paperWidth)
        : QLineEdit(parent)
        , m_paperWidth(paperWidth)
    {
        setObjectName(QStringLiteral("ReceiptLineEdit"));
        setFrame(false);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_counterFont = small;
        // Called only after m_counterFont is set, because the margin is measured in that font.
        setPaperWidth(paperWidth);
        // The counter stands in the margin, apart from the text that changes, so the whole editor
        // is repainted.
        connect(this, &QLineEdit::textChanged, this, [this] { update(); });
    }

    void setPaperWidth(int characters)
    {
        m_paperWidth = characters;
        // Room is kept for a three-digit count, so the margin does not move as the text grows from
        // 9 to 10 characters.
        const QString widest = Text(TextId::ColumnCounter).arg(999).arg(characters);
        setTextMargins(0, 0, QFontMetrics(m_counterFont).horizontalAdvance(widest) + 6, 0);
        update();
    }

    QString counterText() const { return Text(TextId::ColumnCounter).arg(text().size()).arg(m_paperWidth); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first; the ruler and the counter go on top of it.
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        // The text's first character stands where the cursor stands at
        // position 0, wherever the line has scrolled to.
        const int cursor = cursorPosition();
        const QFontMetrics metrics(font());
        // With the cursor at position 5, 8-pixel characters and the cursor drawn at x = 50, the
        // text starts at 50 - 40 = 10, and the ruler for 32 characters stands at 10 + 256 = 266.
        const int origin = cursorRect().center().x() - metrics.horizontalAdvance(text().left(cursor));
        const int x = RulerX(font(), origin, m_paperWidth);
        // The right text margin, less 2 pixels at the edge. In an editor 300 pixels wide with a
        // margin of 60 it starts at 240, so a ruler at 266 is not drawn through the counter.
        const QRect counter = rect().adjusted(width() - textMargins().right(), 0, -2, 0);
        if (x < counter.left())
            DrawRuler(painter, x, 0, height());
        painter.setFont(m_counterFont);
        // A line that just fills the paper still fits: at width 32 the count turns red at 33
        // characters.
        painter.setPen(text().size() > m_paperWidth ? kRulerColour : palette().color(QPalette::PlaceholderText));
        painter.drawText(counter, Qt::AlignRight | Qt::AlignVCenter, counterText());
    }

private:
    int m_paperWidth;
    QFont m_counterFont;
};

} // namespace

QWidget *ReceiptTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *line = new ReceiptLineEdit(parent, m_paperWidth);
    auto *validator = new OemTextValidator(line);
    connect(validator, &OemTextValidator::refused, this, &ReceiptTextDelegate::characterRefused);
    line->setValidator(validator);
    // The editor is the context object, so the connection ends when the editor is destroyed.
    connect(this, &ReceiptTextDelegate::paperWidthChanged, line,
            [line](int characters) { line->setPaperWidth(characters); });
    return line;
}

void ReceiptTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item = option;
    // Fills in the font and the other data of this index, on which the text rectangle and the
    // ruler depend.
    initStyleOption(&item, index);
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // Item text is drawn inset from its rectangle by this margin, so the ruler has to be measured
    // from the same point.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const int x = RulerX(item.font, text.left() + margin, m_paperWidth);
    // In a column narrower than the paper the ruler would fall outside the cell.
    if (x >= option.rect.right())
        return;
    // The painter belongs to the caller and DrawRuler() changes its pen, so its state is put back
    // afterwards.
    painter->save();
    DrawRuler(*painter, x, option.rect.top(), option.rect.bottom());
    painter->restore();
}

void ReceiptTextDelegate::setPaperWidth(int characters)
{
    if (characters == m_paperWidth)
        return;
    m_paperWidth = characters;
    emit paperWidthChanged(characters);
}

bool ReceiptTextDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress && LeavesTheGrid(*static_cast<QKeyEvent *>(event))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The editor's parent is the viewport and the view is the parent of that. It is looked up
        // before the editor is closed.
        QWidget *view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
        // The commit must come before the close, or the typed text would be lost.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (view) {
            // A fresh event with the same key and modifiers, because the original was addressed to
            // the editor. sendEvent() delivers it before returning, so a local object is enough.
            QKeyEvent leave(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(view, &leave);
        }
        // Stops the editor from handling the same key as well.
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tamers2
