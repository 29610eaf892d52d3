// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "LineEnd.h"

// The program's end of the simulated instrument's line, on plain termios:
// the tests reach the instrument without any of the program's link code.
class SlavePort final : public LineEnd
{
public:
    explicit SlavePort(const QString &path);
    ~SlavePort() override;
    SlavePort(const SlavePort &) = delete;
    SlavePort &operator=(const SlavePort &) = delete;

    bool isOpen() const override { return m_fd >= 0; }
    void send(const QByteArray &bytes) override;
    QByteArray receive(int count, int timeoutMs = 500) override;

private:
    int m_fd = -1;
};
