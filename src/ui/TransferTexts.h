// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "texts/Texts.h"

#include "model/TransferKind.h"

#include "link/LinkFailureText.h"

namespace tamers2 {

class TEEP;

// What the window says when a command ends, in the box and on the status line.

// The port and instrument number of TEEP's last exchange, with the number a
// refused reply echoed, for the texts below.
FailurePlace PlaceOf(const TEEP &eep);

// A box's first line (a text of the table) with the failure's detail below it.
QString FailureMessage(TextId firstLine, LinkFailure failure, const FailurePlace &place);

// How far a failed or stopped transfer got: "Передано 120 байт из 1038,
// остановка на адресе 312"; empty when it stopped at no step (the port did
// not open).
QString TransferExtent(int moved, int total, int stopAddress);

// The end of a failed or stopped transfer: "Действие не завершено" or, for
// the operator's own stop, "Действие остановлено оператором"; the detail;
// `extent` (TransferExtent) and `leftBehind` (what a write left in the
// instrument), each when not empty.
QString TransferFailureMessage(LinkFailure failure, const FailurePlace &place, const QString &extent,
                               const QString &leftBehind);

// A completed transfer: what it did, the instrument and port, the bytes and
// the time taken ("Шаблон чека записан в прибор № 12 (ttyUSB0): 1038 байт за 15,4 с").
// Retried steps add ", запрошено повторно: 2 шага"; a write read back and
// found equal adds "; записано и проверено".
QString TransferDoneMessage(const TransferKind &kind, const FailurePlace &place, int bytes, qint64 elapsedMs,
                            int retries = 0, bool verified = false);

} // namespace tamers2
