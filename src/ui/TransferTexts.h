#pragma once

#include "link/LinkFailureText.h"
#include "model/TransferKind.h"
#include "texts/Texts.h"

#include <QString>

namespace tamers2 {

// What the window says when a command ends, in the box and on the status line.

// A box's first line (a text of the table) with the failure's detail below it.
QString FailureMessage(TextId firstLine, LinkFailure failure, const FailurePlace &place);

// The end of a failed or stopped transfer: "Действие не завершено" or, for
// the operator's own stop, "Действие остановлено оператором"; the detail; and
// `leftBehind` (what a write left in the instrument) when not empty.
QString TransferFailureMessage(LinkFailure failure, const FailurePlace &place, const QString &leftBehind);

// A completed transfer: what it did, the instrument and port, the bytes and
// the time taken ("Шаблон чека записан в прибор № 12 (ttyUSB0): 1038 байт за 15,4 с").
QString TransferDoneMessage(const TransferKind &kind, const FailurePlace &place, int bytes, qint64 elapsedMs);

} // namespace tamers2
