// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LastControlLine.h"

#include "texts/Texts.h"

#include "ui/WindowLanguage.h"

#include "print/ControlChartPages.h"

namespace tamers2 {

// Shows the last controls found in the charts as lines of plain text, one for each. The label
// starts hidden, and showControls sets text, colour and visibility together, so nothing of an
// earlier call stays.
LastControlLine::LastControlLine(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("lblHistoryLastControl"));
    setTextFormat(Qt::PlainText); // names the operator typed: never markup
    setWordWrap(true);
    hide();
}

void LastControlLine::showControls(const std::optional<QVector<ControlChart>> &charts)
{
    QStringList lines;
    bool failed = false;
    if (charts) {
        for (const LastControl &last : LastControls(*charts)) {
            lines << LastControlText(last);
            // A control that was not checked is no failure and leaves the colour alone.
            failed = failed || (last.checked && !last.passed);
        }
    }
    setText(lines.join(QLatin1Char('\n')));
    // A failed control should catch the eye before the next sample is measured.
    setStyleSheet(failed ? QStringLiteral("color: #b00000;") : QString());
    setVisible(!lines.isEmpty());
}

QString LastControlText(const LastControl &last)
{
    const QString when = last.measuredAt ? ControlTimeText(*last.measuredAt) : Text(TextId::ControlNoTime);
    const QString outcome = !last.checked ? Text(TextId::ControlUnchecked)
                            : last.passed
                                ? Text(TextId::ControlPassed)
                                : Text(TextId::ControlFailed).arg(last.brokenRules.join(QStringLiteral(", ")));
    // All four go in with one call, so a "%3" inside an instrument's name stays as typed instead
    // of being replaced by the time.
    return QStringLiteral("%1 %2: %3, %4")
        .arg(Text(TextId::ControlLastLabel),
             ControlInstrumentText(last.instrumentNumber, last.instrumentName), when, outcome);
}

} // namespace tamers2
