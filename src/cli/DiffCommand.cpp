// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DiffCommand.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "texts/Quoting.h"

#include "model/DeviceGates.h"
#include "model/PageSpecs.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"

#include "app/InstrumentSession.h"

#include <array>
#include <memory>
#include <optional>

namespace tamers2::cli {

namespace {

// Carries a failure that kept the comparison from being made or printed. Its status is
// kExitTrouble, while sides that were compared and found different end with kExitDiffer and no
// message, so a script can tell the two apart.
Outcome trouble(const QString &message) { return {kExitTrouble, message}; }

// These words are values in the JSON output, where a program may match on them, so changing one
// changes that format. The JSON names the sides first and second, while the text output calls the
// same sides A and B.
QString presenceWord(Presence presence)
{
    switch (presence) {
    case Presence::Both:
        return QStringLiteral("both");
    case Presence::FirstOnly:
        return QStringLiteral("first");
    case Presence::SecondOnly:
        return QStringLiteral("second");
    case Presence::Neither:
        return QStringLiteral("neither");
    }
    // Reached only by a value outside the four enumerators. With no default label, a compiler that
    // checks switches can point here when an enumerator is added.
    return {};
}

// Used for the JSON rows only; receiptLines words the same three kinds itself, so a new kind needs
// a case in both places.
QString changeWord(ReceiptRowChange::Kind kind)
{
    switch (kind) {
    case ReceiptRowChange::Kind::Added:
        return QStringLiteral("added");
    case ReceiptRowChange::Kind::Removed:
        return QStringLiteral("removed");
    case ReceiptRowChange::Kind::Changed:
        return QStringLiteral("changed");
    }
    return {};
}

// ---- the instrument's side -------------------------------------------------------

// What the instrument is asked for to set beside `other`: the page's read where
// the other side is a page file, otherwise the snapshot's range, each cut to
// what the other side holds.
ReadPlan planFor(quint8 versionCode, const std::vector<AddressRange> &other)
{
    for (const PageSpec &spec : PageSpecs()) {
        // The other side counts as a page file only when it holds exactly one range and that range
        // equals the page's own. A side with two ranges, or one longer than the page, falls
        // through to the snapshot plan.
        if (spec.file && spec.file->imageSlice && other.size() == 1 && other.front() == spec.file->range)
            return PlanRead(versionCode, spec.page);
    }
    return PlanSnapshot(versionCode);
}

// Reads into the instrument's own session what `other` holds, as far as the
// version code reads it; `side` is then that session's side, with the clock.
Outcome readDeviceSide(DeviceSession &session, const InstrumentSession &other, ComparedSide &side)
{
    // This comes first because the plan depends on the version code. A 0 also stands for a stop
    // asked for during the query, and failure() then holds the line for either case.
    const quint8 code = session.queryVersion();
    if (code == 0)
        return trouble(session.failure());
    const std::vector<AddressRange> wanted = other.held();
    const ReadPlan plan = planFor(code, wanted);
    // The gate is checked before the clock query and the reads, so a version code that is refused
    // has cost the version query and nothing more.
    if (plan.action != GateAction::Proceed)
        return trouble(VersionRefused(code).error);
    // The clock where the general page reads it; a clock that cannot be read
    // leaves the rest to compare.
    std::optional<QDateTime> clock;
    // Stays a null time when the general page's plan does not ask for the clock.
    QDateTime readAt;
    if (PlanRead(code, Page::Main).refreshClock) {
        // The computer's time is taken straight after the instrument's answer, so that the two
        // belong to the same moment. Taken after the memory reads below, it would count their
        // duration as a clock error.
        const QDateTime read = session.queryClock();
        readAt = QDateTime::currentDateTime();
        // A null clock is not passed on as a reading: the optional stays empty, the user gets a
        // warning, and the command goes on to the memory.
        if (!read.isNull())
            clock = read;
        else
            PrintErrorLine(QStringLiteral("warning: %1").arg(session.failure()));
    }
    // A file holds one run of addresses (its page, or a snapshot's from 0 on):
    // one piece, read as the plan's own kind.
    for (const AddressRange &range : SharedRanges(wanted, {plan.range})) {
        // The first read that fails ends the command, so a partly read instrument is never
        // compared. With no range in common the loop does not run and no memory is read.
        if (!session.read(plan.kind, range))
            return trouble(session.failure());
    }
    // Taken after the reads, because they are what fills the session. The clock and its time are
    // set after this assignment, which replaces the whole side and would wipe them if it came
    // later. Every failure returns above, so the caller's side is then left as it was.
    side = session.instrument().comparedSide();
    side.clock = clock;
    side.readAt = readAt;
    return Outcome::success();
}

// ---- JSON ---------------------------------------------------------------------------

QJsonValue optionalNumber(const std::optional<qint64> &value)
{
    // An absent value becomes null rather than 0, since 0 is a real result: a clock offset of 0
    // means the clock agrees with the computer's. JSON numbers are doubles here, exact for whole
    // numbers up to 2^53, far beyond any offset in seconds between real clocks.
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// Both ends belong to the range, so a single byte at 5 is written with first 5 and last 5. No
// ranges give an empty array, not null.
QJsonArray rangesJson(const QVector<AddressRange> &ranges)
{
    QJsonArray list;
    for (const AddressRange &range : ranges)
        list.append(QJsonObject{{QStringLiteral("first"), range.first}, {QStringLiteral("last"), range.last}});
    return list;
}

// Called once for each side, so both sets of counts are in the JSON even when they are equal; the
// text output shows just those that differ.
QJsonObject countsJson(const ReceiptCounts &counts)
{
    return QJsonObject{{QStringLiteral("blank_start"), counts.blankLinesStart},
                       {QStringLiteral("blank_end"), counts.blankLinesEnd},
                       {QStringLiteral("copies"), counts.copies}};
}

// A side without an archive gives null in place of an object. Latin-1 turns each byte into the
// character of the same value, so a field code above 127 is not replaced as an invalid UTF-8
// sequence would be.
QJsonValue layoutJson(const std::optional<ArchiveLayout> &layout)
{
    if (!layout)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("field_codes"), QString::fromLatin1(layout->fieldCodes)},
                       {QStringLiteral("record_count"), layout->recordCount},
                       {QStringLiteral("last_index"), layout->lastIndex}};
}

// Each row carries the fields of both sides whatever its kind, so the objects have one shape. A
// reader must look at change first: for an added row the second_ fields describe the line, for a
// removed row the first_ fields.
QJsonObject receiptJson(const ReceiptComparison &receipt)
{
    QJsonArray rows;
    for (const ReceiptRowChange &row : receipt.rows)
        rows.append(QJsonObject{{QStringLiteral("change"), changeWord(row.kind)},
                                {QStringLiteral("first_row"), row.firstRow},
                                {QStringLiteral("second_row"), row.secondRow},
                                {QStringLiteral("first_text"), row.firstText},
                                {QStringLiteral("first_param"), row.firstParam},
                                {QStringLiteral("second_text"), row.secondText},
                                {QStringLiteral("second_param"), row.secondParam}});
    return QJsonObject{{QStringLiteral("presence"), presenceWord(receipt.presence)},
                       {QStringLiteral("differs"), receipt.differs()},
                       {QStringLiteral("differing_bytes"), receipt.differingBytes},
                       {QStringLiteral("first_lines"), receipt.firstLines},
                       {QStringLiteral("second_lines"), receipt.secondLines},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("first_counts"), countsJson(receipt.firstCounts)},
                       {QStringLiteral("second_counts"), countsJson(receipt.secondCounts)}};
}

// The indicator texts go out as they are, an empty one as an empty string; the word "(none)"
// belongs to the text output alone.
QJsonObject indicatorsJson(const IndicatorComparison &indicators)
{
    QJsonArray changes;
    for (const IndicatorChange &change : indicators.changes)
        changes.append(QJsonObject{{QStringLiteral("indicator"), change.indicator},
                                   {QStringLiteral("first"), change.first},
                                   {QStringLiteral("second"), change.second}});
    return QJsonObject{{QStringLiteral("presence"), presenceWord(indicators.presence)},
                       {QStringLiteral("differs"), indicators.differs()},
                       {QStringLiteral("differing_bytes"), indicators.differingBytes},
                       {QStringLiteral("changes"), changes}};
}

// differing_records has three meanings to keep apart: null when the records were not compared, 0
// when they were and agree, and a positive number when some differ. Writing 0 for the missing
// value would report agreement that was never checked.
QJsonObject archiveJson(const ArchiveComparison &archive)
{
    return QJsonObject{{QStringLiteral("presence"), presenceWord(archive.presence)},
                       {QStringLiteral("differs"), archive.differs()},
                       {QStringLiteral("first"), layoutJson(archive.first)},
                       {QStringLiteral("second"), layoutJson(archive.second)},
                       {QStringLiteral("descriptor_differs"), archive.descriptorDiffers()},
                       {QStringLiteral("differing_records"), archive.differingRecords
                                                                 ? QJsonValue(*archive.differingRecords)
                                                                 : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("records_not_compared"), archive.recordsNotCompared}};
}

// first_only and second_only list what one side holds and the other does not. Those bytes are not
// compared, so they are kept apart from regions, which lists differences found.
QJsonObject memoryJson(const MemoryComparison &memory)
{
    QJsonArray regions;
    for (const MemoryRegionDifference &region : memory.regions)
        regions.append(QJsonObject{{QStringLiteral("first"), region.range.first},
                                   {QStringLiteral("last"), region.range.last},
                                   {QStringLiteral("differing_bytes"), region.differingBytes}});
    return QJsonObject{{QStringLiteral("differs"), memory.differs()},
                       {QStringLiteral("compared_bytes"), memory.comparedBytes},
                       {QStringLiteral("regions"), regions},
                       {QStringLiteral("first_only"), rangesJson(memory.firstOnly)},
                       {QStringLiteral("second_only"), rangesJson(memory.secondOnly)}};
}

// ---- text -----------------------------------------------------------------------

// Text from a file or the instrument, quoted whole with its controls escaped.
QString quoted(const QString &text) { return QuoteInput(text, -1); }

// A range of one byte is written as one address: 5 to 5 gives "5", while 5 to 9 gives "5..9".
QString rangeText(const AddressRange &range)
{
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1..%2").arg(range.first).arg(range.last);
}

// For example, the ranges 0 to 15 and 32 to 32 become "0..15, 32".
QString rangesText(const QVector<AddressRange> &ranges)
{
    QStringList parts;
    for (const AddressRange &range : ranges)
        parts << rangeText(range);
    return parts.join(QStringLiteral(", "));
}

// The line of a page that one side lacks; empty when both hold it.
QString lackedLine(const QString &page, Presence presence)
{
    // Neither and Both give an empty string for different reasons, and callers pass the result to
    // addLine, which drops it. They test for Both themselves before calling.
    switch (presence) {
    case Presence::Both:
        return {};
    case Presence::FirstOnly:
        return QStringLiteral("%1: only A holds it, not compared").arg(page);
    case Presence::SecondOnly:
        return QStringLiteral("%1: only B holds it, not compared").arg(page);
    case Presence::Neither:
        // Nothing to say about a page neither side is about.
        return {};
    }
    return {};
}

// Lets a caller add a line that may not exist without testing for it, so that no blank line
// appears in the output.
void addLine(QStringList &lines, const QString &line)
{
    if (!line.isEmpty())
        lines << line;
}

// Text and parameter are filled in by one arg() call. With two chained calls, a receipt line that
// itself contains "%2" would have the parameter put into it.
QString lineText(const QString &text, const QString &param)
{
    return param.isEmpty() ? quoted(text) : QStringLiteral("%1 %2").arg(quoted(text), param);
}

// Covers bytes that differ without showing in the values printed, so that a page is not taken as
// equal from its lines alone. With 3 differing bytes and equal shown values it adds the line; when
// the shown values differ already, it adds nothing.
void unseenBytes(int differingBytes, bool shownDiffer, QStringList &lines)
{
    if (differingBytes != 0 && !shownDiffer)
        lines << QStringLiteral("  the same as shown, but %1 byte(s) differ").arg(differingBytes);
}

// When one side lacks the text, the function stops after saying so, because there is no pair of
// values to set side by side.
void versionLines(const VersionTextComparison &version, QStringList &lines)
{
    if (version.presence != Presence::Both) {
        addLine(lines, lackedLine(QStringLiteral("version text"), version.presence));
        return;
    }
    if (version.first == version.second)
        lines << QStringLiteral("version text: %1 in both").arg(quoted(version.first));
    else
        lines << QStringLiteral("version text: A %1, B %2").arg(quoted(version.first), quoted(version.second));
    unseenBytes(version.differingBytes, version.first != version.second, lines);
}

void clockLines(const ClockComparison &clock, QStringList &lines)
{
    // A side without an offset gets no line. An offset is the clock's lead over the computer's in
    // seconds: 90 prints "90 s ahead of", -90 prints "90 s behind". The sign goes into the words
    // and the number is printed without it. A non-zero offset no larger than kToleranceSeconds is
    // still shown, marked as within the reading.
    const auto one = [&lines](const char *side, const std::optional<qint64> &offset) {
        if (!offset)
            return;
        if (*offset == 0)
            lines << QStringLiteral("clock: %1 agrees with the computer's").arg(QLatin1String(side));
        else
            lines << QStringLiteral("clock: %1 %2 s %3 the computer's%4")
                         .arg(QLatin1String(side))
                         .arg(qAbs(*offset))
                         .arg(*offset > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"))
                         .arg(qAbs(*offset) <= ClockComparison::kToleranceSeconds
                                  ? QStringLiteral(" (within the reading)")
                                  : QString());
    };
    one("A", clock.firstOffset);
    one("B", clock.secondOffset);
}

void receiptLines(const ReceiptComparison &receipt, QStringList &lines)
{
    if (receipt.presence != Presence::Both) {
        addLine(lines, lackedLine(QStringLiteral("receipt"), receipt.presence));
        return;
    }
    // The third number counts row changes, so added and removed lines are part of it as well as
    // changed ones.
    lines << QStringLiteral("receipt: %1 line(s) in A, %2 in B, %3 differ")
                 .arg(receipt.firstLines)
                 .arg(receipt.secondLines)
                 .arg(receipt.rows.size());
    for (const ReceiptRowChange &row : receipt.rows) {
        switch (row.kind) {
        case ReceiptRowChange::Kind::Added:
            // The row number is filled in first and the receipt text last. In the other order, a
            // "%1" or "%2" inside the text could be taken for a placeholder by the later call.
            lines << QStringLiteral("  B row %1 added: %2")
                         .arg(row.secondRow)
                         .arg(lineText(row.secondText, row.secondParam));
            break;
        case ReceiptRowChange::Kind::Removed:
            lines << QStringLiteral("  A row %1 removed: %2")
                         .arg(row.firstRow)
                         .arg(lineText(row.firstText, row.firstParam));
            break;
        case ReceiptRowChange::Kind::Changed:
            // Rows are paired by content change, not by position, so the two numbers can differ:
            // row 3 in both prints "row 3 changed", while row 3 against row 5 prints "row 3 (B row
            // 5) changed". All three values go into one arg() call, which leaves a '%' in either
            // text alone.
            lines << QStringLiteral("  row %1 changed: %2 -> %3")
                         .arg(row.firstRow == row.secondRow
                                  ? QString::number(row.firstRow)
                                  : QStringLiteral("%1 (B row %2)").arg(row.firstRow).arg(row.secondRow),
                              lineText(row.firstText, row.firstParam), lineText(row.secondText, row.secondParam));
            break;
        }
    }
    // Equal counts are left out, so a receipt that differs in its copies alone gets one line here,
    // such as "copies: 1 -> 2".
    const auto count = [&lines](const char *what, int first, int second) {
        if (first != second)
            lines << QStringLiteral("  %1: %2 -> %3").arg(QLatin1String(what)).arg(first).arg(second);
    };
    count("blank lines at start", receipt.firstCounts.blankLinesStart, receipt.secondCounts.blankLinesStart);
    count("blank lines at end", receipt.firstCounts.blankLinesEnd, receipt.secondCounts.blankLinesEnd);
    count("copies", receipt.firstCounts.copies, receipt.secondCounts.copies);
    // Rows and counts are both shown above, so a difference in either already explains the
    // differing bytes. The extra line is for when neither shows one.
    unseenBytes(receipt.differingBytes, !receipt.rows.isEmpty() || !(receipt.firstCounts == receipt.secondCounts),
                lines);
}

void indicatorLines(const IndicatorComparison &indicators, QStringList &lines)
{
    if (indicators.presence != Presence::Both) {
        addLine(lines, lackedLine(QStringLiteral("indicators"), indicators.presence));
        return;
    }
    // The 4 is written into the text and is not taken from the comparison, so it must be kept in
    // step with the number of indicators.
    lines << QStringLiteral("indicators: %1 of 4 differ").arg(indicators.changes.size());
    // An empty text would leave nothing on one side of the arrow, so it gets a word of its own.
    const auto name = [](const QString &text) { return text.isEmpty() ? QStringLiteral("(none)") : text; };
    for (const IndicatorChange &change : indicators.changes)
        lines << QStringLiteral("  indicator %1: %2 -> %3")
                     .arg(change.indicator)
                     .arg(name(change.first), name(change.second));
    unseenBytes(indicators.differingBytes, !indicators.changes.isEmpty(), lines);
}

// Used for each side separately, so one side can read "no archive" beside the full layout of the
// other.
QString layoutText(const std::optional<ArchiveLayout> &layout)
{
    if (!layout)
        return QStringLiteral("no archive");
    // One arg() call: the instrument's codes may hold a '%'.
    return QStringLiteral("fields %1, %2 records, newest slot %3")
        .arg(QuoteInput(QString::fromLatin1(layout->fieldCodes), -1), QString::number(layout->recordCount),
             QString::number(layout->lastIndex));
}

void archiveLines(const ArchiveComparison &archive, QStringList &lines)
{
    if (archive.presence != Presence::Both) {
        addLine(lines, lackedLine(QStringLiteral("archive"), archive.presence));
        return;
    }
    // When the descriptors agree, the first layout speaks for both sides. When they differ, the
    // two texts go into one arg() call, since each may contain a '%' from the field codes.
    if (archive.descriptorDiffers())
        lines << QStringLiteral("archive: A %1; B %2").arg(layoutText(archive.first), layoutText(archive.second));
    else
        lines << QStringLiteral("archive: %1 in both").arg(layoutText(archive.first));
    // This tests whether a number is there, not whether it is above 0: compared records without a
    // difference print "0 record(s) differ", and the other branch is taken only when no count
    // exists.
    if (archive.differingRecords)
        lines << QStringLiteral("  %1 record(s) differ").arg(*archive.differingRecords);
    else
        lines << QStringLiteral("  records not compared: the field codes differ");
    // Separate from the branch above: a count of differing records can come together with records
    // that one side does not hold.
    if (archive.recordsNotCompared != 0)
        lines << QStringLiteral("  %1 record(s) not compared: not held by both").arg(archive.recordsNotCompared);
}

void memoryLines(const MemoryComparison &memory, QStringList &lines)
{
    // Page files hold nothing beyond their page.
    if (memory.comparedBytes == 0 && memory.firstOnly.isEmpty() && memory.secondOnly.isEmpty())
        return;
    // Also printed with 0 bytes compared when one side holds memory the other lacks, so that the
    // lines below have their heading.
    lines << QStringLiteral("rest of memory: %1 byte(s) compared, %2 region(s) differ")
                 .arg(memory.comparedBytes)
                 .arg(memory.regions.size());
    for (const MemoryRegionDifference &region : memory.regions)
        lines << QStringLiteral("  %1: %2 byte(s)").arg(rangeText(region.range)).arg(region.differingBytes);
    if (!memory.firstOnly.isEmpty())
        lines << QStringLiteral("  only A holds %1, not compared").arg(rangesText(memory.firstOnly));
    if (!memory.secondOnly.isEmpty())
        lines << QStringLiteral("  only B holds %1, not compared").arg(rangesText(memory.secondOnly));
}

// Stops at the first line that cannot be written, so the output may end partway; the caller then
// reports the failure and not the result of the comparison.
bool printAll(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!PrintLine(line))
            return false;
    }
    return true;
}

} // namespace

// Matches a whole argument, letter case included, so a path that merely contains the word is still
// a file. DiffSides applies the same test, and the two must stay alike, or an instrument side
// would be run without having been announced here.
bool DiffNeedsInstrument(const QStringList &sides) { return sides.contains(QLatin1String(kDeviceSideWord)); }

// Each section is present even when a side lacks that page; presence then says so, and readers
// need not test for missing keys. QJsonObject keeps its keys sorted, so the order written here is
// not the order in the output. The names go in unescaped, since the JSON writer escapes them.
QJsonObject ComparisonToJson(const ImageComparison &comparison, const QString &first, const QString &second)
{
    return QJsonObject{
        {QStringLiteral("first"), first},
        {QStringLiteral("second"), second},
        {QStringLiteral("agree"), comparison.agree()},
        {QStringLiteral("version_text"),
         QJsonObject{{QStringLiteral("presence"), presenceWord(comparison.versionText.presence)},
                     {QStringLiteral("differs"), comparison.versionText.differs()},
                     {QStringLiteral("first"), comparison.versionText.first},
                     {QStringLiteral("second"), comparison.versionText.second},
                     {QStringLiteral("differing_bytes"), comparison.versionText.differingBytes}}},
        {QStringLiteral("clock"),
         QJsonObject{{QStringLiteral("differs"), comparison.clock.differs()},
                     {QStringLiteral("first_offset_s"), optionalNumber(comparison.clock.firstOffset)},
                     {QStringLiteral("second_offset_s"), optionalNumber(comparison.clock.secondOffset)}}},
        {QStringLiteral("receipt"), receiptJson(comparison.receipt)},
        {QStringLiteral("indicators"), indicatorsJson(comparison.indicators)},
        {QStringLiteral("archive"), archiveJson(comparison.archive)},
        {QStringLiteral("memory"), memoryJson(comparison.memory)},
    };
}

// Fixes the order of the report: the two names, the sections, then the verdict as the last line.
// The names have their control characters escaped so that a line break in a file name cannot split
// its line. The section functions append to one list, and some add nothing.
QStringList ComparisonText(const ImageComparison &comparison, const QString &first, const QString &second)
{
    QStringList lines{QStringLiteral("A: %1").arg(EscapeControls(first)),
                      QStringLiteral("B: %1").arg(EscapeControls(second))};
    versionLines(comparison.versionText, lines);
    clockLines(comparison.clock, lines);
    receiptLines(comparison.receipt, lines);
    indicatorLines(comparison.indicators, lines);
    archiveLines(comparison.archive, lines);
    memoryLines(comparison.memory, lines);
    lines << (comparison.agree() ? QStringLiteral("A and B agree") : QStringLiteral("A and B differ"));
    return lines;
}

// Expects exactly two sides, since both are taken by index. The order is files, instrument,
// comparison, output, and a failure at any step returns at once with the trouble status. The JSON
// and text forms end with the same status for the same comparison.
Outcome DiffSides(const QStringList &sides, bool json, const InstrumentLine &line, quint16 device)
{
    // Beyond the message, this check guarantees that at least one side is a file, which the
    // instrument's read below relies on to know what to ask for.
    if (sides.count(QLatin1String(kDeviceSideWord)) > 1)
        return trouble(QStringLiteral("diff compares the instrument with a file, not with itself"));
    // The files first: a file that cannot be compared costs no line time.
    // Each side is a session of its own, as in the window's comparison.
    std::array<std::unique_ptr<InstrumentSession>, 2> files;
    std::array<ComparedSide, 2> compared;
    std::array<QString, 2> names;
    // Stays -1 when both sides are files, and then no port is used.
    int deviceIndex = -1;
    for (int i = 0; i < 2; ++i) {
        if (sides.at(i) == QLatin1String(kDeviceSideWord)) {
            deviceIndex = i;
            continue;
        }
        names[std::size_t(i)] = sides.at(i);
        auto &file = files[std::size_t(i)];
        file = std::make_unique<InstrumentSession>();
        FileFailure failure;
        // A wrong suffix has its own message because the argument may be a mistyped word for the
        // instrument; the message therefore names that word along with the file types.
        if (!file->openForComparison(sides.at(i), &failure))
            return trouble(failure.kind == FileFailureKind::WrongSuffix
                               ? QStringLiteral("%1 is no .bin, .prn or .ind file; give one of these or %2")
                                     .arg(QuoteInput(sides.at(i)), QLatin1String(kDeviceSideWord))
                               : FileFailureSentence(failure));
        compared[std::size_t(i)] = file->comparedSide();
    }
    // The instrument is read after the loop, whichever place it was given in, because its read is
    // cut to what the file holds. 1 - deviceIndex is the file's place: with the instrument first,
    // at 0, the file is at 1, and the other way round. The results go back to the instrument's own
    // place, so A and B keep the order of the arguments.
    if (deviceIndex >= 0) {
        DeviceSession session(line.port, device, line.interrupts, line.ports);
        const Outcome read =
            readDeviceSide(session, *files[std::size_t(1 - deviceIndex)], compared[std::size_t(deviceIndex)]);
        if (!read.ok())
            return read;
        names[std::size_t(deviceIndex)] = QStringLiteral("instrument %1 on port %2").arg(device).arg(session.port());
    }

    const ImageComparison comparison = CompareImages(compared[0], compared[1]);
    // Without this check, two files of different pages would have no difference to show and could
    // pass for equal. They end with trouble instead.
    if (!comparison.comparedAnything)
        return trouble(QStringLiteral("%1 and %2 hold no memory in common: nothing to compare")
                           .arg(QuoteInput(names[0]), QuoteInput(names[1])));
    // An indented document ends with a line break of its own, which trimmed() takes off before the
    // text is handed over as a line.
    const bool printed =
        json ? PrintLine(
            QString::fromUtf8(
                QJsonDocument(ComparisonToJson(comparison, names[0], names[1])).toJson(QJsonDocument::Indented))
                .trimmed())
             : printAll(ComparisonText(comparison, names[0], names[1]));
    // Checked before the status is chosen, so a result that could not be written out is not
    // reported as agreement or difference.
    if (!printed)
        return trouble(QStringLiteral("cannot write to standard output: %1").arg(OutputFailure()));
    // cmp's way: a difference is no failure to report, only a status.
    return comparison.agree() ? Outcome::success() : Outcome{kExitDiffer, {}};
}

} // namespace tamers2::cli
