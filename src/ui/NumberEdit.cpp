// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NumberEdit.h"

#include <QKeyEvent>
#include <QValidator>

namespace tamers2 {

namespace {

// Digits only, and never a number above the maximum.
class WholeNumberValidator : public QValidator
{
public:
    explicit WholeNumberValidator(NumberEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    State validate(QString &input, int &) const override
    {
        const State state = judge(input);
        if (state == Invalid)
            emit m_edit->inputRefused();
        return state;
    }

    static State judge(const QString &input)
    {
        for (const QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        if (input.isEmpty())
            return Intermediate;
        return ValueOf(input) <= NumberEdit::kMaximum ? Acceptable : Invalid;
    }

    static qint64 ValueOf(const QString &input)
    {
        qint64 value = 0;
        for (const QChar c : input) {
            value = value * 10 + (c.unicode() - '0');
            if (value > NumberEdit::kMaximum)
                return value;
        }
        return value;
    }

private:
    NumberEdit *m_edit;
};

} // namespace

NumberEdit::NumberEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new WholeNumberValidator(this));
    setText(QStringLiteral("0"));
}

int NumberEdit::value() const
{
    int value = 0;
    for (const QChar c : text()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value = qMin(value * 10 + (c.unicode() - '0'), kMaximum);
    }
    return value;
}

bool NumberEdit::hasValue() const { return !text().isEmpty(); }

void NumberEdit::setValue(int value) { setText(QString::number(qBound(0, value, kMaximum))); }

QSize NumberEdit::sizeHint() const
{
    // Room for the largest number, not a line edit's general width of text
    // (17 'x'), the style's frame and margins kept. Not from the minimum
    // hint: that counts the font's widest glyph, which is wide in some
    // Windows fonts and widened the panel there.
    QSize hint = QLineEdit::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    hint.setWidth(hint.width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'))
                  + metrics.horizontalAdvance(QString::number(kMaximum) + QLatin1Char('0')));
    return hint;
}

void NumberEdit::reformat()
{
    if (hasValue())
        setText(QString::number(value()));
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    m_valueOnFocus = value();
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    reformat();
    QLineEdit::focusOutEvent(event);
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        setValue(m_valueOnFocus);
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tamers2
