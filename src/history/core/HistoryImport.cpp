// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryImport.h"

#include <QFileInfo>

#include "model/ImageFiles.h"

#include "history/core/HistoryMerge.h"
#include "history/core/MeasurementText.h"

#include <algorithm>

namespace tamers2 {

// Reads a measurement file whole into memory and merges its records into a history store.
// ReadImportedFile chooses the text or the snapshot reader by the ending of the name and reports a
// refusal in `failure`; MergeImportedFile then works from that result alone, so a refused file
// never reaches the store. A text of several instruments carries a number for each record, and
// FiledNumbers turns these into the list the merge goes through.
ImportedFile ReadImportedFile(const QString &fileName, quint16 number)
{
    ImportedFile file;
    file.fileName = fileName;
    const bool csv = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    file.text = csv || fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    // Set before anything is read, so that a refused file still has its number and name.
    file.seen = InstrumentSeen{number, QFileInfo(fileName).fileName(), QString(), QString(), true};
    if (file.text) {
        MeasurementTextRead read =
            LoadMeasurementText(fileName, csv ? MeasurementTextForm::Csv : MeasurementTextForm::Table);
        file.failure = read.failure;
        if (read.table) {
            file.records = std::move(read.table->records);
            file.numbers = std::move(read.table->numbers);
        }
        return file;
    }
    MemoryImage image{};
    int loaded = 0;
    if (!LoadSnapshotFile(image, fileName, &file.failure, &loaded))
        return file;
    // A snapshot without an archive would "import" nothing and say so as if
    // all its records were held already.
    const auto archive = SnapshotArchive(image, loaded);
    if (!archive) {
        file.failure.kind = FileFailureKind::NoArchive;
        file.failure.fileName = fileName;
        return file;
    }
    // `loaded` is a count, so the last address is one less: 65536 bytes end at 65535, the most a
    // quint16 holds.
    file.seen = SeenIn(image, AddressRange{0, quint16(loaded - 1)}, number, file.seen.port);
    // SeenIn has replaced the whole value, so the mark for a file is set again.
    file.seen.file = true;
    file.records = ReadArchiveRecords(image, kArchiveAddress, loaded - 1);
    file.shape = ArchiveShape{archive->fieldCodes, archive->recordCount};
    return file;
}

MergeResult MergeImportedFile(HistoryStore &store, const ImportedFile &file)
{
    if (file.failure.failed())
        return MergeResult{HistoryFailure::Failed, 0, 0};
    if (!file.text)
        return file.shape ? store.merge(file.seen, file.records, file.shape) : MergeResult{};
    if (file.numbers.isEmpty())
        return MergeTextRecords(store, file.seen, file.records);
    MergeResult all;
    for (const quint16 number : FiledNumbers(file)) {
        QVector<ArchiveRecord> records;
        for (int k = 0; k < file.records.size(); ++k) {
            // `numbers` runs parallel to `records`: with 12, 3, 12 the second record goes to 3,
            // the first and third to 12, in file order.
            if (file.numbers.at(k) == number)
                records << file.records.at(k);
        }
        InstrumentSeen seen = file.seen;
        seen.number = number;
        const MergeResult merged = MergeTextRecords(store, seen, records);
        all.added += merged.added;
        all.failure = merged.failure;
        all.instrumentId = merged.instrumentId;
        // `added` still counts the instruments merged before the failure.
        if (!merged.ok())
            return all;
    }
    return all;
}

QVector<quint16> FiledNumbers(const ImportedFile &file)
{
    if (file.numbers.isEmpty())
        return {file.seen.number};
    QVector<quint16> numbers = file.numbers;
    std::sort(numbers.begin(), numbers.end());
    // std::unique drops only equal neighbours, so the sort has to come first: 12, 3, 12 becomes 3,
    // 12, 12 and then 3, 12.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QString NumberList(const QVector<quint16> &numbers)
{
    QStringList texts;
    for (const quint16 number : numbers)
        texts << QString::number(number);
    return texts.join(QStringLiteral(", "));
}

} // namespace tamers2
