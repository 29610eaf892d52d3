// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace tamers2 {

// A whole-number field for 0..65535: only digits can be typed, and no digit
// that would take the number past 65535; what is refused is announced by
// inputRefused, so the window can say why. Escape restores the value the
// field had when it got the focus; on leaving, the text is shown again as a
// plain number, an empty field staying empty.
class NumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaximum = 65535;

    explicit NumberEdit(QWidget *parent = nullptr);

    // 0 for an empty field: ask hasValue() first.
    int value() const;
    bool hasValue() const;
    void setValue(int value);

    QSize sizeHint() const override;

signals:
    // A keystroke or paste was refused: not a digit, or the number would pass 65535.
    void inputRefused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reformat();

    int m_valueOnFocus = 0;
};

} // namespace tamers2
