// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "model/MemoryImage.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include <memory>

// A simulated instrument in the test's process on a real pseudo-terminal,
// for faults and for checking what reached it; the program under test opens
// its portName().
inline std::unique_ptr<tamers2::sim::SimInstrument> StartSimOnTerminal(const tamers2::sim::SimOptions &options,
                                                                       const tamers2::MemoryImage &image)
{
    auto instrument = std::make_unique<tamers2::sim::SimInstrument>(options);
    instrument->device()->setMemory(image);
    QString error;
    if (!instrument->start(&error))
        qWarning("simulated instrument: %s", qPrintable(error));
    return instrument;
}
