// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QLabel>

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"

#include "FormFixture.h"

#include <memory>

// Gives a test the window's form with a simulated instrument held in memory behind its port
// factory. A test starts a transfer through the form, waitIdle() runs the event loop until it
// ends, and the text readers return what the window then shows. The limit covers one whole
// waitIdle() call, including a write that follows its backup read.
inline constexpr int kTransferTimeoutMs = 60000;

// The window on a simulated instrument reached without a pseudo-terminal.
struct SimFixture : FormFixture
{
    std::shared_ptr<tamers2::sim::SimDevice> device;

    explicit SimFixture(tamers2::sim::SimFaults faults = {})
    {
        tamers2::sim::SimOptions options;
        options.versionCode = 4;
        options.deviceNumber = 5;
        options.faults = faults;
        device = std::make_shared<tamers2::sim::SimDevice>(options);
        device->setMemory(tamers2::sim::MakeDemoImage());
        form->EEP1.setPortFactory(tamers2::sim::SimSerialPort::Factory(device));
        form->AddPort(tamers2::sim::kSimPortName);
        // The number entered in the window matches the deviceNumber given to the simulated device
        // above.
        control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("5"));
    }

    bool waitIdle() const
    {
        QElapsedTimer clock;
        clock.start();
        // A write that follows the read of its backup starts from a posted
        // call once that read ended: wait for it too.
        do {
            while (form->EEP1.Busy() && clock.elapsed() < kTransferTimeoutMs)
                QTest::qWait(2);
            // With no backup read there is no posted write to wait for. Otherwise processEvents()
            // delivers the posted call, and if that makes the form busy the loop waits again on
            // the same clock.
            if (!form->EEP1.Tag().backupRead)
                break;
            QCoreApplication::processEvents();
        } while (form->EEP1.Busy() && clock.elapsed() < kTransferTimeoutMs);
        // False means the time ran out with the transfer still going.
        return !form->EEP1.Busy();
    }
    QStringList indicatorTexts() const
    {
        QStringList texts;
        for (int i = 1; i <= 4; ++i)
            texts << indicator(i)->currentText();
        return texts;
    }
    QStringList receiptColumn(int col) const
    {
        QStringList texts;
        for (int row = 1; row <= 49; ++row)
            texts << printCell(col, row);
        return texts;
    }
};
