// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ElidedLabel.h"

#include <QResizeEvent>

namespace tamers2 {

// Cuts a text to a pixel width and keeps a label's shown text in step with its size. The label
// stores the whole text apart from what it shows. Setting the text and resizing both cut again
// from that whole text, so a label that grows shows more.
QString ElideAfterWord(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // A path or an address is one long "word": cut in its middle it still
    // shows where it begins and its file's name.
    constexpr int kLongWord = 16;
    const QStringList words = text.split(QLatin1Char(' '));
    QString head;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString longer = head.isEmpty() ? word : head + QLatin1Char(' ') + word;
        const bool last = i + 1 == words.size();
        // Until the last word the "…" is measured too, since words would still be left out after
        // this one.
        if (metrics.horizontalAdvance(longer + (last ? QString() : ellipsis)) <= width) {
            head = longer;
            continue;
        }
        if (word.size() >= kLongWord) {
            const QString lead = head.isEmpty() ? QString() : head + QLatin1Char(' ');
            const QString tail = last ? QString() : ellipsis;
            const int room = width - metrics.horizontalAdvance(lead + tail);
            // The middle cut is made only if the word's first 16 characters would fit; with less
            // room the word is dropped like a short one.
            if (room >= metrics.horizontalAdvance(word.left(kLongWord)))
                return lead + metrics.elidedText(word, Qt::ElideMiddle, room) + tail;
        }
        break;
    }
    // A word followed by its comma or colon reads as cut off: they go too.
    while (!head.isEmpty() && QStringLiteral(",;:–- ").contains(head.back()))
        head.chop(1);
    // No word fitted, or only punctuation was left of them.
    if (head.isEmpty())
        return metrics.elidedText(text, Qt::ElideRight, width);
    return head + ellipsis;
}

ElidedLabel::ElidedLabel(QWidget *parent, Cut cut)
    : QLabel(parent)
    , m_cut(cut)
{
    // Ignored lets the layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ElidedLabel::setFullText(const QString &text)
{
    // Stored first: the size hint and elide() both read it.
    m_full = text;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Measured on the whole text, as the shown one may already be cut.
    return {fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const int width = contentsRect().width();
    switch (m_cut) {
    case Cut::Middle:
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width));
        return;
    case Cut::AfterWord:
        setText(ElideAfterWord(m_full, fontMetrics(), width));
        return;
    }
}

} // namespace tamers2
