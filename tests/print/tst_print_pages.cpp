// SPDX-License-Identifier: GPL-3.0-or-later
// The test receipt on its roll paper and the report's chart with the gaps
// in the measurements, as a reader sees them.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "model/ReceiptPreview.h"

#include "print/ControlChartPages.h"
#include "print/ReceiptPages.h"
#include "print/ReportPages.h"

#include <cmath>

using namespace tamers2;

Q_DECLARE_METATYPE(ControlChart)

namespace {

// What a poppler tool prints for `file`, or its failure.
QString poppler(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return program + QStringLiteral(" failed (scripts/install-deps installs poppler-utils): ")
               + QString::fromUtf8(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput());
}

constexpr double kPointsPerMm = 72 / 25.4;

QDateTime day(int d, int hour = 0) { return QDateTime(QDate(2024, 3, d), QTime(hour, 0)); }

// A control series of 20 values alternating 3.40 and 3.60 (mean 3.50, SD
// 0.10), then `after` spliced in at `at` (-1: at the end).
ControlChart controlChart(const QVector<double> &after, int at = -1)
{
    ControlChart chart;
    chart.quantity = QStringLiteral("Жир");
    QVector<double> values;
    for (int k = 0; k < 20; ++k)
        values << (k % 2 ? 3.6 : 3.4);
    if (at < 0)
        values += after;
    else
        values = values.mid(0, at) + after + values.mid(at);
    for (double value : values)
        chart.points << ControlPoint{std::nullopt, value};
    return CheckedChart(chart, ControlReference{3.5, 0.1, false});
}

} // namespace

class PrintPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void testReceiptOnItsPaper_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("paperMm");
        QTest::addColumn<double>("printableMm");
        QTest::newRow("32 characters, 58 mm") << 32 << 58.0 << 48.0;
        QTest::newRow("42 characters, 80 mm") << 42 << 80.0 << 72.0;
        QTest::newRow("48 characters, 80 mm") << 48 << 80.0 << 72.0;
    }
    // The test receipt is the preview's lines on the roll: the roll's width,
    // as long as the lines at 1/6 inch, a line as wide as the paper filling
    // the printer's printable width, and the copies said once under them.
    void testReceiptOnItsPaper()
    {
        QFETCH(int, width);
        QFETCH(double, paperMm);
        QFETCH(double, printableMm);
        const QString digits = QStringLiteral("1234567890").repeated(6);
        const QVector<ReceiptRow> rows{{QStringLiteral("Молоко"), QString()},
                                       {digits, QString()},
                                       {QStringLiteral("Жир "), QStringLiteral("<Жир>")},
                                       {QString(), QStringLiteral("<Конец чека>")}};
        const ReceiptPreview preview = BuildReceiptPreview(rows, ReceiptCounts{2, 1, 3}, ExampleReceiptValues(), width);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
        {
            QFile out(file);
            const QByteArray pdf = TestReceiptPdf(preview, width);
            QVERIFY(!pdf.isEmpty());
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
        }
        const QString info = poppler(QStringLiteral("pdfinfo"), {file});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Пробный чек"))));
        QVERIFY(std::abs(size.captured(1).toDouble() - paperMm * kPointsPerMm) < 1);
        const double lengthMm = (preview.lines.size() + 1 + 2) * kReceiptLineMm;
        QVERIFY(std::abs(size.captured(2).toDouble() - lengthMm * kPointsPerMm) < 1);

        const QStringList text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList printed;
        for (const QString &line : preview.lines) {
            if (!line.trimmed().isEmpty())
                printed << line.trimmed();
        }
        printed << preview.copiesLine;
        QStringList read;
        for (const QString &line : text) {
            if (!line.trimmed().isEmpty() && !line.startsWith(QChar(0x0c)))
                read << line.trimmed();
        }
        QCOMPARE(read, printed);
        // The digits' first piece, a whole paper line, spans the printable width.
        const QString boxes = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, "-"});
        const QRegularExpressionMatch piece =
            QRegularExpression(
                QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>%1<").arg(digits.left(width)))
                .match(boxes);
        QVERIFY2(piece.hasMatch(), qPrintable(boxes));
        const double spanMm = (piece.captured(2).toDouble() - piece.captured(1).toDouble()) / kPointsPerMm;
        QVERIFY2(std::abs(spanMm - printableMm) < printableMm * 0.03, qPrintable(QString::number(spanMm)));
        QVERIFY(std::abs(piece.captured(1).toDouble() / kPointsPerMm - (paperMm - printableMm) / 2) < 1);
    }

    // A gap is marked where it falls in the period, in proportion to the
    // time axis (the plot's frame spans the first to the last point); one
    // outside the period is not drawn, one across its end is cut there, and
    // one whose time is unknown has no place.
    void chartMarksGapsWhereTheyFall()
    {
        ReportChart chart;
        chart.lines.append({QStringLiteral("Плотность"), {{day(1), 1028.0, 0}, {day(11), 1028.0, 1}}});
        chart.gaps = {{day(3), day(5)}, {day(12), day(13)}, {day(10), day(14)}, {QDateTime(), day(2)}};
        QImage image(1200, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            PaintReportChart(painter, QRectF(0, 0, image.width(), image.height()), chart);
        }
        const QRgb gap = ReportChartGapColour().rgb();
        // A row through the middle of the plot: gap bands and the frame's sides.
        const int y = image.height() / 2;
        QVector<QPair<int, int>> bands;
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100) {
                left = left < 0 ? x : left;
                right = x;
            }
            if (pixel == gap) {
                if (bands.isEmpty() || bands.constLast().second != x - 1)
                    bands.append({x, x});
                else
                    bands.last().second = x;
            }
        }
        QVERIFY2(left >= 0 && right - left > image.width() / 2,
                 qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        QCOMPARE(bands.size(), 2);
        const auto at = [&](int x) { return double(x - left) / double(right - left); };
        QVERIFY2(std::abs(at(bands.at(0).first) - 0.2) < 0.01 && std::abs(at(bands.at(0).second) - 0.4) < 0.01,
                 qPrintable(QStringLiteral("%1 %2").arg(at(bands.at(0).first)).arg(at(bands.at(0).second))));
        QVERIFY(std::abs(at(bands.at(1).first) - 0.9) < 0.01 && std::abs(at(bands.at(1).second) - 1.0) < 0.01);

        // Without points there is no axis: a note, and no band.
        QImage empty(400, 200, QImage::Format_RGB32);
        empty.fill(Qt::white);
        {
            QPainter painter(&empty);
            PaintReportChart(painter, QRectF(0, 0, 400, 200), ReportChart{{}, chart.gaps});
        }
        for (int x = 0; x < empty.width(); ++x)
            QVERIFY(empty.pixel(x, 100) != gap);
    }

    // Rule names by their value, on paper's proportions and the window's:
    // inside the plot (not across its frame, as two names stacked over a
    // value 30 SD high at the right end once were), clear of the value's dot
    // and of each other.
    void controlRuleNamesStayInsideThePlot_data()
    {
        QTest::addColumn<ControlChart>("chart");
        QTest::addColumn<int>("names");
        QTest::newRow("far high at the end") << controlChart({6.5}) << 2;
        QTest::newRow("far low at the end") << controlChart({0.5}) << 2;
        QTest::newRow("far high first") << controlChart({6.5}, 0) << 2;
        QTest::newRow("far high in the middle") << controlChart({6.5}, 10) << 2;
        QTest::newRow("a warning in the middle") << controlChart({3.75}, 10) << 1;
    }

    void controlRuleNamesStayInsideThePlot()
    {
        QFETCH(ControlChart, chart);
        QFETCH(int, names);
        QCOMPARE(chart.check.violations.size(), names);
        for (const QRectF area : {QRectF(0, 0, 1600, 700), QRectF(0, 0, 560, 300)}) {
            const QRectF plot = ControlPlotArea(area);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(int(area.height() / 28));
            const qreal radius = plot.height() / 60;
            const QVector<QRectF> boxes = ControlRuleNameBoxes(plot, chart, radius, QFontMetricsF(font));
            QCOMPARE(boxes.size(), names);
            for (int v = 0; v < boxes.size(); ++v) {
                const QRectF box = boxes.at(v);
                QVERIFY2(plot.contains(box), qPrintable(QStringLiteral("%1 out of the plot").arg(v)));
                const QPointF dot = ControlPointAt(plot, chart, chart.check.violations.at(v).indices.constFirst());
                QVERIFY(!box.intersects(QRectF(dot - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius))));
                for (int w = 0; w < v; ++w)
                    QVERIFY(!box.intersects(boxes.at(w)));
            }
        }
    }
};

QTEST_MAIN(PrintPagesTest)
#include "tst_print_pages.moc"
