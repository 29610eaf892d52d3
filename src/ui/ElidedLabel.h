// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace tamers2 {

// A one-line label that never widens the window: a text longer than the
// room it is given is cut with "…", the whole text in its tooltip. Long
// addresses and file names are cut in the middle; sentences after their last
// whole word.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    enum class Cut { Middle, AfterWord };

    explicit ElidedLabel(QWidget *parent = nullptr, Cut cut = Cut::Middle);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_full;
    Cut m_cut;
};

// `text` as it fits `width` pixels: whole, or its words up to the last that
// fits, then "…". A long word (a path, an address) that does not fit is cut
// in its middle instead, so its beginning and end stay; a first word too
// long by itself is cut where it must.
QString ElideAfterWord(const QString &text, const QFontMetrics &metrics, int width);

} // namespace tamers2
