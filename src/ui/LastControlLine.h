// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include "history/core/ControlChart.h"

#include <optional>

namespace tamers2 {

// The history page's line of each instrument's last control: when its
// control milk was last measured and whether that control passed
// (LastControls), one line an instrument, red when one failed. Hidden when there is no control
// milk to tell of, or the history could not be read (the page says that).
class LastControlLine : public QLabel
{
public:
    explicit LastControlLine(QWidget *parent);

    void showControls(const std::optional<QVector<ControlChart>> &charts);
};

// "Последний контроль №12 Клевер: 02.01.2027 10:15, не пройден (1-3s)".
QString LastControlText(const LastControl &last);

} // namespace tamers2
