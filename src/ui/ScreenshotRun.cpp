// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenshotRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include "ui/ArchiveChartView.h"
#include "ui/TForm1.h"

#include <cstdio>

namespace tamers2 {

namespace {

// Drives the main window without an operator: it clicks the full-read button, waits for the
// transfer to end, then shows page after page and saves what each one looks like. Widgets are
// found by object name, so renaming one in the form breaks the run. The steps depend on their
// order, since the pages have the instrument's data only after takeSnapshot() has succeeded.
constexpr int kSnapshotTimeoutMs = 120000;
// Wide enough for the measurement table's dates and values to read in full.
constexpr QSize kPictureSize(1000, 560);

void Complain(const QString &text) { std::fprintf(stderr, "tamers2: %s\n", qPrintable(text)); }

} // namespace

int ScreenshotRun::exec()
{
    if (!QDir().mkpath(m_directory)) {
        Complain(QStringLiteral("cannot create the folder %1").arg(m_directory));
        return 1;
    }
    // The window only grows: 1200 by 500 becomes 1200 by 560.
    m_form.resize(m_form.size().expandedTo(kPictureSize));
    m_form.show();
    QApplication::processEvents();
    if (!takeSnapshot())
        return 1;
    // The chain stops at the first picture that fails, and those saved before it stay on disk.
    const bool saved = savePage("TabMain", QStringLiteral("main.png"))
                       && savePage("TabPrint", QStringLiteral("print.png"))
                       && savePage("TabExtInd", QStringLiteral("extind.png"))
                       && savePage("TabLastMeas", QStringLiteral("lastmeas.png"))
                       && savePage("TabHistory", QStringLiteral("history.png"))
                       && savePart("TabPrint", "PrintPreview", QStringLiteral("preview.png")) && saveChart();
    if (saved)
        m_form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    return saved ? 0 : 1;
}

bool ScreenshotRun::takeSnapshot()
{
    auto *button = m_form.findChild<QAbstractButton *>(QStringLiteral("btnReadFull"));
    QEventLoop loop;
    bool failed = true;
    bool ended = false;
    // Connected before the click, so that an end reported during the click itself is not missed.
    const auto connection = QObject::connect(&m_form.EEP1, &TEEP::OnCompleteReadWrite, &loop, [&](TEEP *, bool error) {
        failed = error;
        ended = true;
        loop.quit();
    });
    // The loop is the timer's context, so a timer still pending when this method returns dies with
    // it.
    QTimer::singleShot(kSnapshotTimeoutMs, &loop, &QEventLoop::quit);
    button->click();
    // When the transfer is already over, or never began, nothing would quit the loop before the
    // timeout.
    if (m_form.EEP1.Busy())
        loop.exec();
    // The lambda refers to locals of this method, so it must not outlive the call.
    QObject::disconnect(connection);
    // After a timeout `ended` is still false, which counts as a failure just like a reported
    // error.
    if (!ended || failed) {
        Complain(QStringLiteral("the full snapshot from port %1 did not complete").arg(m_form.EEP1.Port()));
        return false;
    }
    return true;
}

bool ScreenshotRun::savePage(const char *pageName, const QString &fileName)
{
    return savePart(pageName, nullptr, fileName);
}

// The chart in place of the table, for its picture only; nothing where the
// program is built without the chart.
bool ScreenshotRun::saveChart()
{
    auto *chart = m_form.findChild<ArchiveChartView *>(QStringLiteral("ChartLastMeas"));
    chart->setChartShown(true);
    // The request to show the chart has no effect in a build without it, and that is no error.
    if (!chart->chartShown())
        return true;
    const bool saved = savePart("TabLastMeas", "ChartLastMeas", QStringLiteral("chart.png"));
    chart->setChartShown(false);
    return saved;
}

// A page shown, and the picture of one of its widgets, or of the window.
bool ScreenshotRun::savePart(const char *pageName, const char *partName, const QString &fileName)
{
    auto *pages = m_form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentWidget(m_form.findChild<QWidget *>(QLatin1String(pageName)));
    // Lets the newly shown page be laid out before it is grabbed.
    QApplication::processEvents();
    QWidget *part = partName ? m_form.findChild<QWidget *>(QLatin1String(partName)) : &m_form;
    const QString path = QDir(m_directory).filePath(fileName);
    if (!part->grab().save(path)) {
        Complain(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

} // namespace tamers2
