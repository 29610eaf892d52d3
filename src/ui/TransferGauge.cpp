// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TransferGauge.h"

#include <QApplication>
#include <QProgressBar>

#include "ui/GaugeText.h"

namespace tamers2 {

namespace {

// Drives a progress bar through a transfer, one position for each step(), with a text made from
// position and time spent. start() comes first, as it resets the bar and the clocks; hold() and
// goOn() enclose pauses, which elapsed() leaves out.
constexpr int kGaugeMaximum = 100;

} // namespace

TransferGauge::TransferGauge(QProgressBar *bar)
    : m_bar(bar)
{
    QSizePolicy policy = m_bar->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_bar->setSizePolicy(policy);
    m_bar->hide();
    m_bar->setRange(0, kGaugeMaximum);
}

void TransferGauge::start(bool write)
{
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight,
                     write ? QColor(Qt::red) : QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    m_bar->setPalette(palette);
    m_bar->setValue(0);
    m_bar->setFormat(GaugeText(0, 0));
    m_bar->show();
    m_clock.start();
    m_heldSince.invalidate();
    m_held = 0;
}

void TransferGauge::hold()
{
    // A repeated hold() keeps the first start, so the pause is counted whole.
    if (!m_heldSince.isValid())
        m_heldSince.start();
}

void TransferGauge::goOn()
{
    if (!m_heldSince.isValid())
        return;
    m_held += m_heldSince.elapsed();
    m_heldSince.invalidate();
}

// With 10000 ms on the clock, 3000 in finished holds and 2000 in an open one, this gives 5000.
qint64 TransferGauge::elapsed() const
{
    return m_clock.elapsed() - m_held - (m_heldSince.isValid() ? m_heldSince.elapsed() : 0);
}

void TransferGauge::step()
{
    const int position = qMin(m_bar->value() + 1, kGaugeMaximum);
    m_bar->setValue(position);
    m_bar->setFormat(GaugeText(position, elapsed()));
}

void TransferGauge::hide() { m_bar->hide(); }

} // namespace tamers2
