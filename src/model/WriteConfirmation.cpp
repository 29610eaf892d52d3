// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WriteConfirmation.h"

#include "texts/Texts.h"

namespace tamers2 {

QString WriteQuestion(Page page, quint16 device, const QString &port)
{
    switch (page) {
    case Page::Print:
        return Text(TextId::WriteReceiptQuestion).arg(QString::number(device), port);
    case Page::ExtInd:
        return Text(TextId::WriteIndicatorsQuestion).arg(QString::number(device), port);
    case Page::Main:
    case Page::LastMeas:
        break;
    }
    return {};
}

QString StopWriteQuestion(int tag)
{
    if (tag == TagReceiptWrite)
        return Text(TextId::StopReceiptWriteQuestion);
    if (tag == TagIndicatorWrite)
        return Text(TextId::StopIndicatorsWriteQuestion);
    return {};
}

} // namespace tamers2
