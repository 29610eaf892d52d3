// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace tamers2 {

// What every printed page of the history shares: its fonts and line, the
// pen's place down the page, and its top (a title, the page number, the
// period), so a report and a control chart look one family on paper.
class PageFrame
{
public:
    // `device` laid out as every printed page of the history is (A4
    // portrait, 15 mm margins) and `painter` begun on it; false when it
    // cannot paint there.
    static bool BeginA4(QPagedPaintDevice &device, QPainter &painter);

    // `pages`: the page the painter is on (0: none begun yet).
    PageFrame(QPagedPaintDevice &device, QPainter &painter, const QString &period, int pages);

    int pages() const { return m_pages; }
    qreal width() const;
    qreal line() const { return m_line; }
    qreal y() const { return m_y; }

protected:
    // Tops the page: `title` on the left, "Стр. N" on the right, the period
    // below; the pen then a line and a half under it.
    void top(const QString &title);

    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    QString m_period;
    QFont m_text;
    QFont m_bold;
    QFont m_title;
    qreal m_line = 0;
    qreal m_y = 0;
    int m_pages = 0;
};

} // namespace tamers2
