#include "ui/PortComboBox.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include <QSerialPortInfo>

namespace tamers2 {

namespace {

// Descriptions the system gives, by port name and by device path.
QHash<QString, QString> SystemDescriptions()
{
    QHash<QString, QString> descriptions;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        QString text = info.description();
        if (!info.manufacturer().isEmpty() && !text.contains(info.manufacturer()))
            text = text.isEmpty() ? info.manufacturer()
                                  : text + QStringLiteral(" (") + info.manufacturer() + QLatin1Char(')');
        if (text.isEmpty())
            continue;
        descriptions.insert(info.portName(), text);
        descriptions.insert(info.systemLocation(), text);
    }
    return descriptions;
}

} // namespace

PortComboBox::PortComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_source(&GetComPortList)
{
    // The closed box tells about the chosen port as well.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { setToolTip(itemData(index, Qt::ToolTipRole).toString()); });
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
    const QHash<QString, QString> descriptions = SystemDescriptions();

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
        const QString tip = extraDescriptions.value(name, descriptions.value(name));
        if (!tip.isEmpty())
            setItemData(count() - 1, tip, Qt::ToolTipRole);
    }
    const int kept = chosen.isEmpty() ? -1 : findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
}

void PortComboBox::showPopup()
{
    refill();
    QComboBox::showPopup();
}

} // namespace tamers2
