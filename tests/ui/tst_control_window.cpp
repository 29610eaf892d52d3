// SPDX-License-Identifier: GPL-3.0-or-later
// The control milk in the window: the history page's line of the last
// control and the "Контроль…" dialog's Levey–Jennings chart, over a real
// SQLite history whose control series has a forced value beyond 3 SD.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "model/ArchiveRecords.h"
#include "history/core/PeriodReport.h"

#include "history/sql/SqlHistoryStore.h"

#include "sim/DeviceRealEncoder.h"
#include "ui/ControlDialog.h"
#include "ui/pages/HistoryPage.h"

#include "FormFixture.h"
#include "PdfText.h"
#include "ScratchFolder.h"
#include "print/ControlChartPages.h"

using namespace tamers2;

namespace {

char bcd(int value) { return char((value / 10) << 4 | (value % 10)); }

// Control milk (group 9) of 10 March 2024, one an hour from midnight, with
// its fat: 20 values alternating 3.40 and 3.60 (mean 3.50, SD 0.10), then `after`.
QVector<ArchiveRecord> controls(const QVector<double> &after)
{
    QVector<double> values;
    for (int k = 0; k < 20; ++k)
        values << (k % 2 ? 3.6 : 3.4);
    values += after;
    QVector<ArchiveRecord> records;
    for (int k = 0; k < values.size(); ++k) {
        QByteArray bytes;
        bytes.append(char(9)).append(bcd(10)).append(bcd(3)).append(bcd(24)).append(bcd(0)).append(bcd(k));
        const quint32 word = sim::EncodeDeviceReal(values.at(k));
        for (int b = 0; b < 4; ++b)
            bytes.append(char(word >> (8 * b)));
        records << ArchiveRecord{QByteArray("BDTF"), bytes};
    }
    return records;
}

// What the dialog showed, read while it was open.
struct Seen
{
    bool opened = false;
    QString quantity;
    QString reference;
    QStringList rows;
    QRgb forced = 0; // the colour at the 1-3s value's dot, and at a dot of no rule
    QRgb plain = 0;
    QString givenReference;
    int givenRows = -1;
    QString givenNote;
    QRgb givenForced = 0;
    QString pdf;
};

QRgb colourAt(const ControlDialog &dialog, int index)
{
    ControlChartView *view = dialog.chartView();
    const QImage image = view->grab().toImage();
    const QPointF at = ControlPointAt(ControlPlotArea(QRectF(view->rect())), *dialog.chart(), index);
    return image.pixel(at.toPoint());
}

} // namespace

class ControlWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }

    // Two instruments' control milk: the line tells each that its last
    // control passed; with a value 6.8 SD off measured after them on
    // instrument 12, that 12's failed by 1-3s, and the page's instrument
    // chosen, only its line. "Контроль…" opens on the page's instrument and
    // charts its series: the forced value's dot in the rejection's colour,
    // the list naming 1-3s with its record's time; against a reference the
    // lab enters wide enough, nothing is broken and the dot is plain. The
    // PDF saved holds the chart's rules.
    void forcedRejectionIsMarkedAndSaid()
    {
        FormFixture f;
        ScratchFolder folder;
        const QString file = folder.path(QStringLiteral("history.sqlite"));
        HistoryFailure failure = HistoryFailure::None;
        {
            const auto store = SqlHistoryStore::OpenSqlite(file, &failure);
            QVERIFY(store && store->setGroup(9, QStringLiteral("Контроль"), true));
            QVERIFY(store->merge({7, QStringLiteral("COM2"), {}, {}}, controls({3.55}), std::nullopt).ok());
            QVERIFY(store->merge({12, QStringLiteral("COM1"), {}, {}}, controls({3.55}), std::nullopt).ok());
        }
        auto &page = static_cast<HistoryPage &>(f.form->PageOf(Page::History));
        page.setHistoryFile(file);
        f.showPage("TabHistory");
        auto *line = f.control<QLabel>("lblHistoryLastControl");
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Последний контроль Прибор № 7 (COM2): 10.03.2024 20:00, пройден\n"
                                              "Последний контроль Прибор № 12 (COM1): 10.03.2024 20:00, пройден"));
        {
            const auto store = SqlHistoryStore::OpenSqlite(file, &failure);
            QVERIFY(
                store->merge({12, QStringLiteral("COM1"), {}, {}}, controls({3.55, 4.2}).mid(21), std::nullopt).ok());
        }
        page.setHistoryFile(file);
        const QString failed =
            QStringLiteral("Последний контроль Прибор № 12 (COM1): 10.03.2024 21:00, не пройден (1-3s)");
        QCOMPARE(line->text().split(QLatin1Char('\n')).value(1), failed);
        auto *instrument = f.control<QComboBox>("cmbHistoryInstrument");
        const int twelve = instrument->findText(QStringLiteral("№ 12"), Qt::MatchContains);
        QVERIFY(twelve > 0);
        instrument->setCurrentIndex(twelve);
        emit instrument->activated(twelve);
        QCOMPARE(line->text(), failed);

        Seen seen;
        const QString pdf = folder.path(QStringLiteral("control.pdf"));
        f.dialogs.fileAnswers << pdf;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = dynamic_cast<ControlDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!QTest::qWaitForWindowExposed(dialog))
                qWarning("the control dialog was not exposed");
            // The chart of instrument 12, with the forced 22nd value.
            seen.opened = dialog->chart() && dialog->chart()->points.size() == 22;
            if (seen.opened) {
                seen.quantity = dialog->chart()->quantity;
                seen.reference = ControlReferenceText(*dialog->chart());
                const QStandardItemModel *list = dialog->violations();
                for (int row = 0; row < list->rowCount(); ++row)
                    seen.rows << QStringLiteral("%1|%2|%3")
                                     .arg(list->item(row, 0)->text(), list->item(row, 1)->text(),
                                          list->item(row, 2)->text());
                seen.forced = colourAt(*dialog, 21);
                seen.plain = colourAt(*dialog, 5);
                dialog->findChild<QPushButton *>(QStringLiteral("btnControlPdf"))->click();
                seen.pdf = PdfText(pdf);
                dialog->setReference(ControlReference{3.5, 0.4, false});
                seen.givenReference = ControlReferenceText(*dialog->chart());
                seen.givenRows = dialog->violations()->rowCount();
                seen.givenNote = dialog->note();
                seen.givenForced = colourAt(*dialog, 21);
            }
            dialog->reject();
        });
        f.button("btnHistoryControl")->click();
        QVERIFY(seen.opened);
        QCOMPARE(seen.quantity, ReportQuantityTitle(4));
        QVERIFY2(seen.reference.contains(QStringLiteral("по первым 20")), qPrintable(seen.reference));
        QCOMPARE(seen.rows, (QStringList{"1-2s|предупреждение|10.03.2024 21:00", "1-3s|отбраковка|10.03.2024 21:00"}));
        QCOMPARE(QColor(seen.forced), ControlMarkColour(PointMark::Rejection));
        QCOMPARE(QColor(seen.plain), ControlMarkColour(PointMark::None));
        QVERIFY(f.dialogs.errors.isEmpty());
        for (const QString &wanted : {QStringLiteral("Контрольная карта"), QStringLiteral("Прибор: Прибор № 12 (COM1)"),
                                      QStringLiteral("1-3s"), QStringLiteral("отбраковка")})
            QVERIFY2(seen.pdf.contains(wanted), qPrintable(wanted + QStringLiteral(" not in:\n") + seen.pdf));
        QVERIFY2(seen.givenReference.contains(QStringLiteral("заданы лабораторией")), qPrintable(seen.givenReference));
        QCOMPARE(seen.givenRows, 0);
        QCOMPARE(seen.givenNote, QStringLiteral("Правила Вестгарда не нарушены"));
        QCOMPARE(QColor(seen.givenForced), ControlMarkColour(PointMark::None));
    }
};

QTEST_MAIN(ControlWindowTest)
#include "tst_control_window.moc"
