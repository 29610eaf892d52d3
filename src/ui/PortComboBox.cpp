// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PortComboBox.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include <QAbstractItemView>
#include <QSerialPortInfo>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tamers2 {

namespace {

struct PortDetails
{
    QString location;
    QString description;
};

// What the system tells about its ports, by port name and by device path.
QHash<QString, PortDetails> SystemPortDetails()
{
    QHash<QString, PortDetails> details;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        QString text = info.description();
        if (!info.manufacturer().isEmpty() && !text.contains(info.manufacturer()))
            text = text.isEmpty() ? info.manufacturer()
                                  : text + QStringLiteral(" (") + info.manufacturer() + QLatin1Char(')');
        const PortDetails port{info.systemLocation(), text};
        details.insert(info.portName(), port);
        details.insert(info.systemLocation(), port);
    }
    return details;
}

// The full location (the name as listed where the system knows no other),
// and the description under it.
QString PortToolTip(const QString &name, const PortDetails &port)
{
    const QString location = port.location.isEmpty() ? name : port.location;
    return port.description.isEmpty() ? location : location + QLatin1Char('\n') + port.description;
}

} // namespace

PortComboBox::PortComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_source(&GetComPortList)
{
    // The closed box tells about the chosen port as well.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { setToolTip(itemData(index, Qt::ToolTipRole).toString()); });
    view()->setTextElideMode(Qt::ElideMiddle);
}

void PortComboBox::setPortSource(PortSource source) { m_source = std::move(source); }

void PortComboBox::addExtraPort(const QString &name, const QString &description)
{
    bool known = false;
    for (auto &extra : m_extraPorts) {
        if (extra.first == name) {
            extra.second = description;
            known = true;
        }
    }
    if (!known)
        m_extraPorts.append({name, description});
    refill();
    setCurrentIndex(findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void PortComboBox::refill()
{
    const QString chosen = currentText();
    const QHash<QString, PortDetails> system = SystemPortDetails();

    QStringList names = SplitComPortList(m_source ? m_source() : QString());
    QHash<QString, QString> extraDescriptions;
    for (const auto &[name, description] : m_extraPorts) {
        if (!names.contains(name))
            names << name;
        if (!description.isEmpty())
            extraDescriptions.insert(name, description);
    }

    clear();
    for (const QString &name : names) {
        addItem(name);
        PortDetails port = system.value(name);
        if (extraDescriptions.contains(name))
            port.description = extraDescriptions.value(name);
        setItemData(count() - 1, PortToolTip(name, port), Qt::ToolTipRole);
    }
    const int kept = chosen.isEmpty() ? -1 : findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
}

QString PortComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label one pixel inside the edit field on either side.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, field.width() - 2);
}

void PortComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void PortComboBox::showPopup()
{
    refill();
    // Whole names in the list, however narrow the closed box.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
    QComboBox::showPopup();
}

} // namespace tamers2
