// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PortComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QValidator>

#include "texts/Texts.h"

#include "link/ComPortList.h"
#include "link/NetworkAddress.h"
#include "link/SystemPorts.h"

#include <algorithm>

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

// What a network port is, for its tooltip; empty for any other name.
QString NetworkPortDescription(const QString &name)
{
    const std::optional<NetworkAddress> address = ParseNetworkPort(name);
    if (!address)
        return {};
    const QString kind = address->kind == NetworkPortKind::Rfc2217 ? QStringLiteral("RFC 2217") : QStringLiteral("TCP");
    return Text(TextId::NetworkPortToolTip).arg(kind, address->host, QString::number(address->port));
}

// Lets through only what can still become a network port name.
class NetworkAddressValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        switch (CheckTypedAddress(input)) {
        case TypedAddress::Invalid:
            return input.isEmpty() ? Intermediate : Invalid;
        case TypedAddress::Intermediate:
            return Intermediate;
        case TypedAddress::Acceptable:
            return Acceptable;
        }
        return Invalid;
    }
};

// How many network ports the settings keep.
constexpr int kRememberedNetworkPorts = 5;

// A port's name for a box `width` pixels wide. The device's own name (after
// the last '/') is what tells ports apart, so the folders go first, from the
// left ("…/pts/2"); only a name too long by itself is cut in its middle.
QString ElidedPortName(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QString ellipsis(QChar(0x2026));
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash >= 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString tail = ellipsis + path.mid(slash);
        if (metrics.horizontalAdvance(tail) <= width)
            return tail;
    }
    return metrics.elidedText(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), Qt::ElideMiddle, width);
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

void PortComboBox::addExtraPort(const QString &name, const QString &givenDescription)
{
    const QString network = NetworkPortDescription(name);
    const QString description = givenDescription.isEmpty() ? network : givenDescription;
    if (!network.isEmpty())
        rememberNetworkPort(name);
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

void PortComboBox::addRememberedPorts(const QStringList &names)
{
    for (const QString &name : names) {
        const QString description = NetworkPortDescription(name);
        const bool known = std::any_of(m_extraPorts.cbegin(), m_extraPorts.cend(),
                                       [&](const auto &extra) { return extra.first == name; });
        if (description.isEmpty() || known)
            continue;
        m_extraPorts.append({name, description});
        m_networkPorts.append(name);
    }
    refill();
}

QStringList PortComboBox::networkPorts() const { return m_networkPorts.mid(0, kRememberedNetworkPorts); }

void PortComboBox::rememberNetworkPort(const QString &name)
{
    m_networkPorts.removeAll(name);
    m_networkPorts.prepend(name);
}

void PortComboBox::keyPressEvent(QKeyEvent *event)
{
    if (isEditable() && event->key() == Qt::Key_Escape) {
        finishTyping(false);
        return;
    }
    // Only a key that can begin a network port opens the field; every other
    // one keeps the box's own search through the list.
    if (!isEditable() && !event->text().isEmpty() && event->text().at(0).isPrint()
        && CheckTypedAddress(event->text()) == TypedAddress::Intermediate) {
        startTyping(event->text());
        return;
    }
    QComboBox::keyPressEvent(event);
}

void PortComboBox::startTyping(const QString &text)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    QLineEdit *field = lineEdit();
    field->setValidator(new NetworkAddressValidator(field));
    field->clear();
    field->insert(text);
    connect(field, &QLineEdit::returnPressed, this, [this] { finishTyping(true); });
    field->setFocus();
}

void PortComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    finishTyping(true);
}

void PortComboBox::finishTyping(bool take)
{
    if (!isEditable() || m_finishing)
        return;
    const QString typed = lineEdit()->text();
    const int chosen = currentIndex();
    m_finishing = true;
    // The field goes once its own signal or event has been handled.
    QTimer::singleShot(0, this, [this, typed, take, chosen] {
        setEditable(false);
        m_finishing = false;
        if (take && ParseNetworkPort(typed))
            addExtraPort(typed);
        else
            setCurrentIndex(chosen);
    });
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
    return ElidedPortName(currentText(), fontMetrics(), field.width() - 2);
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
