// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkTrace.h"

namespace tamers2 {

// Wraps a serial port in another that passes each call on and then logs the outcome, so callers
// see the same results with or without tracing. The category's threshold is the info level, which
// keeps these debug lines off by default. TracedPort() takes ownership of the inner port and hands
// back the wrapper.
Q_LOGGING_CATEGORY(lcLink, "tamers2.link", QtInfoMsg)

namespace {

QByteArray hex(const quint8 *data, qint64 count)
{
    // fromRawData() does not copy, but toHex() builds a new array, so the result does not depend
    // on the caller's buffer. The bytes 10 and 255 give "0a ff", and a negative count gives an
    // empty text.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(qMax<qint64>(count, 0))).toHex(' ');
}

class TracingPort final : public SerialPort
{
public:
    explicit TracingPort(std::unique_ptr<SerialPort> port)
        : port_(std::move(port))
    {
    }

    bool open(const QString &name) override
    {
        const bool opened = port_->open(name);
        if (opened) {
            // Kept only after a successful open; close() uses it to tell whether there is an open
            // port to report.
            name_ = name;
            qCDebug(lcLink).noquote() << QStringLiteral("open %1 (%2)").arg(name, QLatin1String(kLineSettings));
        } else {
            qCDebug(lcLink).noquote() << "open" << name << "failed:" << port_->errorText();
        }
        return opened;
    }
    void close() override
    {
        if (!name_.isEmpty())
            qCDebug(lcLink).noquote() << "close" << name_;
        name_.clear();
        port_->close();
    }
    bool clear() override
    {
        const bool cleared = port_->clear();
        if (!cleared)
            qCDebug(lcLink).noquote() << "clear failed:" << port_->errorText();
        return cleared;
    }
    qint64 write(const quint8 *data, qint64 count) override
    {
        const qint64 written = port_->write(data, count);
        if (lcLink().isDebugEnabled()) {
            if (written < 0)
                qCDebug(lcLink).noquote() << "send failed:" << port_->errorText();
            else
                qCDebug(lcLink).noquote() << "sent" << hex(data, written);
        }
        return written;
    }
    qint64 read(quint8 *buffer, qint64 count) override
    {
        const qint64 received = port_->read(buffer, count);
        if (lcLink().isDebugEnabled()) {
            if (received < 0)
                qCDebug(lcLink).noquote() << "receive failed:" << port_->errorText();
            else
                qCDebug(lcLink).noquote()
                    << "received" << received << "of" << count << (received > 0 ? hex(buffer, received) : QByteArray());
        }
        return received;
    }
    QString errorText() const override { return port_->errorText(); }
    PortOpenFault openFault() const override { return port_->openFault(); }

private:
    const std::unique_ptr<SerialPort> port_;
    QString name_;
};

} // namespace

std::unique_ptr<SerialPort> TracedPort(std::unique_ptr<SerialPort> port)
{
    return std::make_unique<TracingPort>(std::move(port));
}

} // namespace tamers2
