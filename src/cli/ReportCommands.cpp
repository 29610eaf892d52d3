// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportCommands.h"

#include <QCommandLineParser>

#include "texts/Quoting.h"

#include "model/ImageFiles.h"
#include "model/MeasuredValue.h"

#include "history/core/ControlChart.h"
#include "history/core/RecordSeries.h"
#include "history/core/Westgard.h"
#include "history/server/HistoryFailureText.h"
#include "history/sql/ControlCharts.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

#include "cli/Console.h"

#include "print/ControlChartPages.h"
#include "print/ReportPages.h"

#include <cmath>
#include <map>

namespace tamers2::cli {

namespace {

// Parses the options of history report, qc and limits, then runs those commands against an open
// history store. ParseReportOptions comes first: it turns titles into column numbers and checks
// the combinations that the command functions later rely on without testing again. Each command
// returns an Outcome with either the store's or the report's own failure sentence. Result rows go
// to standard output as TAB-separated lines, while the summaries of the control check go to
// standard error.
const QString kBy = QStringLiteral("by");
const QString kGroup = QStringLiteral("group");
const QString kQuantity = QStringLiteral("quantity");
const QString kMean = QStringLiteral("mean");
const QString kSd = QStringLiteral("sd");
const QString kLimit = QStringLiteral("limit");
const QString kClear = QStringLiteral("clear");
const QString kChart = QStringLiteral("chart");

// HistoryReport keeps a failure of its own, so this reads the report's and not the store's; the
// store only lends its location for the sentence.
Outcome reportFailed(const HistoryReport &report, const SqlHistoryStore &store)
{
    return Outcome::failed(HistoryFailureSentence(report.lastFailure(), store.location()));
}

// An option not given yields null and leaves `error` alone. Text that is no number yields 0 with
// `error` set, so the caller must look at `error` before using the value.
std::optional<double> numberOf(const QCommandLineParser &parser, const QString &name, QString &error)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok); // '.' decimals whatever the locale
    if (!ok)
        error = QStringLiteral("--%1 wants a number such as 3.45, not %2").arg(name, QuoteInput(parser.value(name)));
    return value;
}

// The C locale keeps '.' as the decimal sign, the same form the options accept.
QString shown(double value) { return FormatMeasuredValue(value, QLocale::c()); }

QString isoMinute(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm")); }

// Writes pages laid out as PDF (empty: they could not be) into `file`.
Outcome savePdf(const QByteArray &pdf, const QString &file, const char *what)
{
    if (pdf.isEmpty())
        return Outcome::failed(QStringLiteral("%1 could not be laid out as PDF").arg(QLatin1String(what)));
    FileFailure failure;
    if (!SaveBytesToFile(pdf, file, &failure))
        return FileFailed(failure);
    return Outcome::success();
}

// An instrument name is free to hold a TAB or a line break, which would split a field or a row of
// the TAB-separated output. Each such character becomes one space, so CR LF leaves two.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

QList<QCommandLineOption> ReportCommandOptions()
{
    return {
        QCommandLineOption(kBy, QString(), QStringLiteral("GROUPING")),
        QCommandLineOption(kGroup, QString(), QStringLiteral("N")),
        QCommandLineOption(kQuantity, QString(), QStringLiteral("TITLE")),
        QCommandLineOption(kMean, QString(), QStringLiteral("M")),
        QCommandLineOption(kSd, QString(), QStringLiteral("S")),
        QCommandLineOption(kLimit, QString(), QStringLiteral("TITLE=LOW:HIGH")),
        QCommandLineOption(kClear, QString(), QStringLiteral("TITLE")),
        QCommandLineOption(kChart, QString(), QStringLiteral("TITLE")),
    };
}

namespace {

// Shared by --chart, --limit and --clear, which all accept a quantity by title or by column
// number.
QString unknownQuantity(const QString &title)
{
    return QStringLiteral("no measured quantity is titled %1 (a title of the history table's columns, "
                          "or a column's number)")
        .arg(QuoteInput(title));
}

// "TITLE=LOW:HIGH", either bound left empty for none.
QString parseLimit(const QString &text, QualityLimit &limit)
{
    // The last '=' splits the text, so a title may itself contain one. For "T=1027.0:" equals is 1
    // and colon is 8: the lower bound is the 6 characters from index 2, and the upper is empty,
    // meaning none.
    const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
    const qsizetype colon = text.indexOf(QLatin1Char(':'), equals + 1);
    if (equals < 0 || colon < 0)
        return QStringLiteral("--limit wants TITLE=LOW:HIGH (a bound may be left empty), not %1").arg(QuoteInput(text));
    const auto column = ReportQuantityColumn(text.left(equals));
    if (!column)
        return unknownQuantity(text.left(equals));
    limit.column = *column;
    const auto bound = [](const QString &word, std::optional<double> &into) {
        if (word.isEmpty())
            return true;
        bool ok = false;
        into = word.toDouble(&ok); // '.' decimals whatever the locale
        return ok && std::isfinite(*into);
    };
    if (!bound(text.mid(equals + 1, colon - equals - 1), limit.lower) || !bound(text.mid(colon + 1), limit.upper))
        return QStringLiteral("--limit wants numbers such as 1027.0 as its bounds, not %1").arg(QuoteInput(text));
    if (!limit.lower && !limit.upper)
        return QStringLiteral("--limit %1 gives no bound: take the limit away with --clear").arg(QuoteInput(text));
    if (LimitCrossed(limit))
        return QStringLiteral("--limit %1: the lower bound is above the upper").arg(QuoteInput(text));
    return QString();
}

// The shortest text that reads back as the same double, so a printed limit can be given to --limit
// again without loss; 1027.0 prints as 1027. No bound gives an empty field.
QString boundText(const std::optional<double> &bound)
{
    return bound ? QString::number(*bound, 'g', QLocale::FloatingPointShortest) : QString();
}

} // namespace

// Returns an empty string on success, else the usage error. `options` is filled along the way, so
// after an error it may hold part of the command line and must not be used.
QString ParseReportOptions(const QCommandLineParser &parser, bool report, bool qc, bool limits, ReportOptions &options)
{
    if ((parser.isSet(kLimit) || parser.isSet(kClear)) && !limits)
        return QStringLiteral("--limit and --clear belong to history limits");
    if (parser.isSet(kChart) && !report)
        return QStringLiteral("--chart belongs to history report --format pdf");
    if (parser.values(kChart).size() > 2)
        return QStringLiteral("--chart takes one or two quantities, on the left and the right axis");
    // Columns keep the order of the command line, which decides the axis: the first is on the
    // left, the second on the right.
    for (const QString &title : parser.values(kChart)) {
        const auto column = ReportQuantityColumn(title);
        if (!column)
            return unknownQuantity(title);
        options.chart << *column;
    }
    for (const QString &text : parser.values(kLimit)) {
        QualityLimit limit;
        if (const QString error = parseLimit(text, limit); !error.isEmpty())
            return error;
        options.setLimits << limit;
    }
    for (const QString &title : parser.values(kClear)) {
        const auto column = ReportQuantityColumn(title);
        if (!column)
            return unknownQuantity(title);
        options.clearLimits << *column;
    }
    if (parser.isSet(kBy)) {
        if (!report)
            return QStringLiteral("--by belongs to history report");
        const QString by = parser.value(kBy);
        if (by == QLatin1String("group"))
            options.by = ReportGrouping::Group;
        else if (by == QLatin1String("day"))
            options.by = ReportGrouping::Day;
        else if (by == QLatin1String("day-group"))
            options.by = ReportGrouping::DayAndGroup;
        else if (by == QLatin1String("instrument"))
            options.by = ReportGrouping::Instrument;
        else
            return QStringLiteral("--by must be group, day, day-group or instrument, not %1").arg(QuoteInput(by));
    }
    // Checked before the early return below, so a qc option given to another command is an error
    // instead of being silently ignored.
    const bool qcOptions = parser.isSet(kGroup) || parser.isSet(kQuantity) || parser.isSet(kMean) || parser.isSet(kSd);
    if (qcOptions && !qc)
        return QStringLiteral("--group, --quantity, --mean and --sd belong to history qc");
    if (!qc)
        return QString();
    if (!parser.isSet(kGroup))
        return QStringLiteral("history qc needs --group N, the control milk's group number");
    bool ok = false;
    // toUInt refuses a minus sign, so -1 fails through `ok` and 256 through the range test.
    const uint group = parser.value(kGroup).toUInt(&ok, 10);
    if (!ok || group > 255)
        return QStringLiteral("--group must be a whole number from 0 to 255, not %1")
            .arg(QuoteInput(parser.value(kGroup)));
    options.group = int(group);
    options.quantity = parser.value(kQuantity);
    // Both numbers are read before the error is looked at; when both are bad, the message names
    // --sd, the later one.
    QString error;
    options.mean = numberOf(parser, kMean, error);
    options.sd = numberOf(parser, kSd, error);
    if (!error.isEmpty())
        return error;
    // CheckControlMilk reads the SD whenever a mean is given, without testing it, and depends on
    // this pairing.
    if (options.mean.has_value() != options.sd.has_value())
        return QStringLiteral("--mean and --sd go together");
    // Written as a negation so that "nan", which compares false with everything, is refused too.
    if (options.sd && !(*options.sd > 0))
        return QStringLiteral("--sd must be above 0");
    if (options.mean && options.quantity.isEmpty())
        return QStringLiteral("--mean and --sd are one quantity's: give --quantity TITLE as well");
    return QString();
}

// The period report is computed in full before the file is touched, so a history that cannot be
// read leaves an existing file as it was.
Outcome WriteReport(SqlHistoryStore &store, const HistoryFilter &filter, ReportGrouping by, ReportFormat format,
                    const QString &file)
{
    HistoryReport report(store);
    const std::optional<PeriodReport> made = report.report(filter, by);
    if (!made)
        return reportFailed(report, store);
    FileFailure failure;
    if (!SaveBytesToFile(PeriodReportBytes(*made, format), file, &failure))
        return FileFailed(failure);
    return Outcome::success();
}

// Lays out the same period report as WriteReport, with a chart built from the records under the
// same filter.
Outcome WriteReportPdf(SqlHistoryStore &store, const HistoryFilter &filter, ReportGrouping by, const QString &period,
                       const QVector<int> &chart, const QString &file)
{
    HistoryReport report(store);
    const std::optional<PeriodReport> made = report.report(filter, by);
    if (!made)
        return reportFailed(report, store);
    // The chart of the period, as the history page draws it from the same records.
    QVector<int> columns = chart;
    // Without --chart the report's first quantity is drawn. A report with no quantities leaves the
    // list empty, and the pages are made with an empty chart.
    if (columns.isEmpty() && !made->quantities.isEmpty())
        columns << made->quantities.constFirst().column;
    ReportChart drawn;
    if (!columns.isEmpty()) {
        const auto rows = store.rows(filter);
        // Failed rows make gaps null as well, so the one test below covers both reads, and `rows`
        // can be dereferenced after it.
        const auto gaps = rows ? store.gaps(filter) : std::nullopt;
        if (!gaps)
            return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
        for (const int column : columns)
            drawn.lines.append({ReportQuantityTitle(column), RecordSeries(*rows, column)});
        drawn.gaps = ChartGapsOf(*gaps);
    }
    return savePdf(PeriodReportPdf(*made, period, drawn), file, "the report");
}

// With neither --limit nor --clear this only reads and prints the stored limits. Otherwise it
// reads them, applies the changes in memory, stores the full list and reads it back.
Outcome EditLimits(SqlHistoryStore &store, const ReportOptions &options)
{
    auto limits = store.qualityLimits();
    if (limits && (!options.setLimits.isEmpty() || !options.clearLimits.isEmpty())) {
        // A later --limit of a column wins, a --clear over any --limit.
        std::map<int, QualityLimit> wanted;
        for (const QualityLimit &one : *limits)
            wanted[one.column] = one;
        // A new limit replaces the column's old one whole: over a stored 1027:1033, a --limit of
        // "1028:" leaves 1028 with no upper bound.
        for (const QualityLimit &one : options.setLimits)
            wanted[one.column] = one;
        for (const int column : options.clearLimits)
            wanted.erase(column);
        QVector<QualityLimit> all;
        for (const auto &[column, one] : wanted)
            all << one;
        // A cleared column is told to the store only by its absence, so the list must carry the
        // untouched limits too.
        if (!store.setQualityLimits(all))
            return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
        // Read back so that the lines printed show what the store holds; a failure here falls to
        // the same test as a failed first read.
        limits = store.qualityLimits();
    }
    if (!limits)
        return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
    for (const QualityLimit &one : *limits)
        PrintLine(QStringList{ReportQuantityTitle(one.column), QString::number(one.column), boundText(one.lower),
                              boundText(one.upper)}
                      .join(QLatin1Char('\t')));
    return Outcome::success();
}

// Needs options that passed ParseReportOptions for qc, since the group number is dereferenced
// untested. Builds the control charts, prints their rule violations, writes the PDF if a file is
// named, and lets rejections decide the status last.
Outcome CheckControlMilk(SqlHistoryStore &store, const HistoryFilter &filter, const ReportOptions &options,
                         const QString &pdfFile, const QString &period)
{
    const auto groups = store.groups();
    if (!groups)
        return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
    // A number that matches none of the stored groups is no error here; the group just keeps an
    // empty name.
    RecordGroup group{*options.group, QString(), true, 0};
    for (const RecordGroup &named : *groups) {
        if (named.number == group.number)
            group.name = named.name;
    }
    // With no mean given, `given` stays null and the reference has to come from the control values
    // themselves.
    ControlChoice choice{options.quantity, std::nullopt};
    if (options.mean)
        choice.given = ControlReference{*options.mean, *options.sd, false};
    HistoryReport report(store);
    const auto charts = ControlCharts(report, filter, group, choice);
    if (!charts)
        return reportFailed(report, store);
    int checked = 0;
    int rejections = 0;
    for (const ControlChart &chart : *charts) {
        const QString name = oneLine(chart.instrumentName);
        const QString what = QStringLiteral("%1 (%2), %3").arg(name).arg(chart.instrumentNumber).arg(chart.quantity);
        const ControlCheck &check = chart.check;
        if (!check.reference) {
            // Enough values without a reference: the first ones are all equal.
            const QString why = chart.points.size() < kReferenceValues
                                    ? QStringLiteral("fewer than %1 to compute the reference from")
                                    : QStringLiteral("the first %1 all equal, no SD to compute the reference from");
            PrintErrorLine(QStringLiteral("%1: %2 control values, %3; give --mean and --sd")
                               .arg(what)
                               .arg(chart.points.size())
                               .arg(why.arg(kReferenceValues)));
            // A chart without a reference is reported but not counted as checked, so it fails the
            // command only when no other chart could be checked.
            continue;
        }
        ++checked;
        for (const WestgardViolation &violation : check.violations) {
            const bool rejection = IsRejection(violation.rule);
            // Only rejections are counted. A chart with one warning and two rejections prints
            // three lines and adds 2.
            rejections += rejection ? 1 : 0;
            PrintLine(QStringList{name, QString::number(chart.instrumentNumber), chart.quantity,
                                  WestgardRuleName(violation.rule),
                                  rejection ? QStringLiteral("rejection") : QStringLiteral("warning"),
                                  ViolationTimes(chart, violation, &isoMinute).join(QLatin1Char(','))}
                          .join(QLatin1Char('\t')));
        }
        // Zero-based, so the fallback for a last record without a time adds one: of 12 values the
        // last is shown as #12.
        const int last = int(chart.points.size()) - 1;
        const std::optional<QDateTime> &lastAt = chart.points.constLast().measuredAt;
        PrintErrorLine(QStringLiteral("%1: %2 control values against mean %3, SD %4 (%5); last control %6 %7")
                           .arg(what)
                           .arg(chart.points.size())
                           .arg(shown(check.reference->mean), shown(check.reference->sd),
                                check.reference->computed ? QStringLiteral("from the first %1").arg(kReferenceValues)
                                                          : QStringLiteral("given"),
                                lastAt ? isoMinute(*lastAt) : QStringLiteral("#%1").arg(last + 1),
                                check.lastPassed ? QStringLiteral("passed") : QStringLiteral("rejected")));
    }
    // Also reached when there are no charts at all. A check that examined nothing must not pass as
    // success, and no PDF is written for it.
    if (checked == 0)
        return Outcome::failed(
            QStringLiteral("no control values of group %1%2 could be checked")
                .arg(*options.group)
                .arg(options.quantity.isEmpty() ? QString() : QStringLiteral(" for ") + QuoteInput(options.quantity)));
    if (!pdfFile.isEmpty()) {
        // The charts are written whatever their rules said; the status still tells a rejection.
        if (const Outcome saved = savePdf(ControlChartsPdf(*charts, period), pdfFile, "the control charts");
            !saved.ok())
            return saved;
    }
    // Comes after the save, so a PDF that could not be written is the failure reported even when
    // there were rejections. Warnings alone leave the status at success.
    if (rejections > 0)
        return Outcome::failed(
            QStringLiteral("control milk of group %1: %2 rejection(s)").arg(*options.group).arg(rejections));
    return Outcome::success();
}

} // namespace tamers2::cli
