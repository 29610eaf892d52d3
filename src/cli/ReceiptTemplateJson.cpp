// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReceiptTemplateJson.h"

#include <QJsonArray>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Quoting.h"

#include <initializer_list>

namespace tamers2::cli {

namespace {

// Fills a receipt page from JSON and stops at the first fault. ReceiptFromJson finds the template
// object, checks its keys, then reads the counts and the rows; each helper returns false with the
// reason in *error, which must therefore point to a string. Values go into the page as soon as
// they pass, so after a failure it may already hold counts and earlier rows.
bool readCount(const QJsonObject &json, const char *key, int &count, QString *error)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // A missing key leaves the caller's count standing. An explicit null is not undefined and is
    // refused below.
    if (value.isUndefined())
        return true;
    // The last test below refuses fractions: 2.5 is within the range, but int(2.5) is 2 and
    // differs, while 3.0 passes as 3.
    const double number = value.toDouble(-1);
    // The range first: converting a double beyond int to int is undefined.
    if (!value.isDouble() || number < kReceiptCountMin || number > kReceiptCountMax || number != int(number)) {
        *error = QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(QLatin1String(key))
                     .arg(kReceiptCountMin)
                     .arg(kReceiptCountMax);
        return false;
    }
    count = int(number);
    return true;
}

// Missing and null both leave the text as the caller set it. Any other type is refused rather than
// converted, so the number 5 does not become "5".
bool readText(const QJsonObject &row, const char *key, int rowNumber, QString &text, QString *error)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        *error = QStringLiteral("row %1: \"%2\" must be a string").arg(rowNumber).arg(QLatin1String(key));
        return false;
    }
    text = value.toString();
    return true;
}

// Looks for characters that break the template first, since they get their own message, then asks
// whether the whole text fits the printer's code page.
bool checkLineText(const QString &text, int rowNumber, QString *error)
{
    for (const QChar c : text) {
        if (BreaksReceiptTemplate(c)) {
            *error = QStringLiteral("row %1: the text holds a control character that would end its line "
                                    "or the template")
                         .arg(rowNumber);
            return false;
        }
    }
    if (!FitsOem(text)) {
        *error =
            QStringLiteral("row %1: the text holds characters the instrument's printer cannot print").arg(rowNumber);
        return false;
    }
    return true;
}

// Refuses the first key of an object that is none of the known ones: a
// misspelt key would otherwise be dropped, and its lines with it.
bool onlyKnownKeys(const QJsonObject &object, std::initializer_list<const char *> known, const QString &where,
                   QString *error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool isKnown = false;
        for (const char *key : known)
            isKnown = isKnown || it.key() == QLatin1String(key);
        if (!isKnown) {
            // The names are listed only for the message. All three values go in with one arg()
            // call, so a percent sign in the unknown key is not taken for a placeholder.
            QStringList names;
            for (const char *key : known)
                names += QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
            *error = QStringLiteral("unknown key %1 %2; known keys: %3")
                         .arg(QuoteInput(it.key()), where, names.join(QStringLiteral(", ")));
            return false;
        }
    }
    return true;
}

} // namespace

bool ReceiptFromJson(const QJsonObject &json, ReceiptPage &page, QString *error)
{
    // A whole `decode` output holds the template under "receipt", beside the
    // rest of what decode prints; otherwise the object is the template.
    QJsonObject receipt = json;
    // The presence of "receipt" alone decides which of the two shapes this is. The other three
    // keys of a decode output are accepted but not read.
    if (json.contains(QLatin1String("receipt"))) {
        if (!onlyKnownKeys(json, {"version_text", "receipt", "indicators", "archive"},
                           QStringLiteral("beside \"receipt\""), error))
            return false;
        const QJsonValue value = json.value(QLatin1String("receipt"));
        if (!value.isObject()) {
            *error = QStringLiteral("\"receipt\" must be an object holding the template");
            return false;
        }
        receipt = value.toObject();
    }
    // Applies to both shapes, as receipt is by now the template itself.
    if (!onlyKnownKeys(receipt, {"blank_start", "blank_end", "copies", "rows"}, QStringLiteral("in the template"),
                       error))
        return false;
    // The chain ends at the first count refused, so *error keeps that count's message.
    if (!readCount(receipt, "blank_start", page.counts.blankLinesStart, error)
        || !readCount(receipt, "blank_end", page.counts.blankLinesEnd, error)
        || !readCount(receipt, "copies", page.counts.copies, error))
        return false;

    // Unlike the counts, the rows are required. An empty array is enough and leaves the grid as it
    // was.
    const QJsonValue rowsValue = receipt.value(QLatin1String("rows"));
    if (!rowsValue.isArray()) {
        *error = rowsValue.isUndefined()
                     ? QStringLiteral("the template has no \"rows\": an array of {\"text\", \"param\"} is needed")
                     : QStringLiteral("\"rows\" must be an array");
        return false;
    }
    const QJsonArray rows = rowsValue.toArray();
    // Checked before any cell is written, so every row number below lies within 1..kRowCount.
    if (rows.size() > ReceiptCodec::kRowCount) {
        *error = QStringLiteral("%1 rows given, at most %2 fit the receipt grid")
                     .arg(rows.size())
                     .arg(ReceiptCodec::kRowCount);
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Array elements count from 0 and grid rows from 1: element 0 fills row 1, and messages
        // use the same number.
        const int rowNumber = i + 1;
        if (!rows.at(i).isObject()) {
            *error = QStringLiteral("row %1 must be an object with \"text\" and \"param\"").arg(rowNumber);
            return false;
        }
        const QJsonObject row = rows.at(i).toObject();
        if (!onlyKnownKeys(row, {"text", "param"}, QStringLiteral("in row %1").arg(rowNumber), error))
            return false;
        // Declared anew for each row, so a row without "text" gets an empty one and not the text
        // of the row before.
        QString text;
        QString param;
        if (!readText(row, "text", rowNumber, text, error) || !readText(row, "param", rowNumber, param, error))
            return false;
        if (!checkLineText(text, rowNumber, error))
            return false;
        // A row without "param" is looked up too, with the empty string.
        if (PrintParamIndex(param) < 0) {
            *error = QStringLiteral("row %1: %2 is not a receipt parameter").arg(rowNumber).arg(QuoteInput(param));
            return false;
        }
        // Both cells are set only after both values passed, so a refused row leaves no
        // half-written line.
        page.grid.setCell(ReceiptCodec::kTextColumn, rowNumber, text);
        page.grid.setCell(ReceiptCodec::kParamColumn, rowNumber, param);
    }
    return true;
}

} // namespace tamers2::cli
