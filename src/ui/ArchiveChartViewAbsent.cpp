// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement page where the program is built without Qt Charts: the
// table alone. The widget stays in the form, hidden, so that the form and its
// wiring are the same in every build.
#include "ui/ArchiveChartView.h"

namespace tamers2 {

// Stands in for the chart widget where nothing can be drawn. It keeps the archive, table, dialogs,
// callback, subject and gaps it is handed, but no method here acts on them: queries answer zero,
// false or empty, and commands do nothing. The pointers to the bar's controls and the chart stay
// null, so code added here must not dereference them.
ArchiveChartView::ArchiveChartView(QWidget *parent)
    : QWidget(parent)
    , m_showTable(nullptr)
    , m_showChart(nullptr)
    , m_first(nullptr)
    , m_second(nullptr)
    , m_save(nullptr)
    , m_view(nullptr)
    , m_chart(nullptr)
{
    // An explicit hide also keeps the widget hidden when its parent is shown.
    setVisible(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

ArchiveChartView::~ArchiveChartView() = default;

void ArchiveChartView::follow(const StringGrid &archive, QWidget *table, OperatorDialogs *dialogs,
                              std::function<void(const QString &)> said)
{
    // Only the address is kept, so the grid must stay where it is.
    m_archive = &archive;
    m_table = table;
    m_dialogs = dialogs;
    m_said = std::move(said);
}

void ArchiveChartView::setSubject(const QString &subject) { m_subject = subject; }

QString ArchiveChartView::caption() const { return {}; }

QString ArchiveChartView::measurementName(int) const { return {}; }

void ArchiveChartView::refresh() {}

bool ArchiveChartView::chartShown() const { return false; }

// Ignoring the request leaves the table as it is and chartShown() at false.
void ArchiveChartView::setChartShown(bool) {}

int ArchiveChartView::firstColumn() const { return 0; }

int ArchiveChartView::secondColumn() const { return 0; }

void ArchiveChartView::chooseColumns(int, int) {}

QVector<int> ArchiveChartView::pointCounts() const { return {}; }

// The gaps are stored, yet drawnGaps() stays empty because nothing here fills m_drawnGaps.
void ArchiveChartView::setGaps(const QVector<ChartGap> &gaps) { m_gaps = gaps; }

QString ArchiveChartView::pointTextAt(const QPoint &) const { return {}; }

bool ArchiveChartView::save(const QString &fileName, FileFailure *failure) const
{
    // `failure` may be null; the result is false either way and no file is touched.
    if (failure) {
        failure->kind = FileFailureKind::WriteError;
        failure->writing = true;
        failure->fileName = fileName;
        failure->systemReason = QStringLiteral("this build has no chart");
    }
    return false;
}

// The base class returns false, so watched objects still receive their events.
bool ArchiveChartView::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }

void ArchiveChartView::fillColumnChoices() {}

void ArchiveChartView::draw() {}

void ArchiveChartView::askAndSave() {}

} // namespace tamers2
