// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/ByteMismatch.h"

#include "link/LinkFailure.h"

namespace tamers2 {

// Where a failure happened: the port and instrument number tried, and the
// number a refused reply echoed.
struct FailurePlace
{
    QString port;
    quint16 device = 0;
    quint16 echoedDevice = 0;
    ByteMismatch mismatch; // where a verified write read back another byte
};

// What the operator should check after a failure of this kind, in Russian,
// naming the port and the instrument number; empty for None and for kinds
// that need no more than the box's first line.
QString FailureDetail(LinkFailure failure, const FailurePlace &place);

// The same in English, for the command-line tool's one-line errors.
QString FailureSentence(LinkFailure failure, const FailurePlace &place);

} // namespace tamers2
