// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PortComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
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

// Lets through only what can still become a network port name; a port
// number too large stays in the field, to be seen refused.
class NetworkAddressValidator final : public QValidator
{
public:
    NetworkAddressValidator(std::function<void()> refused, QObject *parent)
        : QValidator(parent)
        , m_refused(std::move(refused))
    {
    }
    State validate(QString &input, int &) const override
    {
        switch (CheckTypedAddress(input)) {
        case TypedAddress::Invalid:
            return input.isEmpty() ? Intermediate : Invalid;
        case TypedAddress::Intermediate:
            return Intermediate;
        case TypedAddress::PortOutOfRange:
            m_refused();
            return Intermediate;
        case TypedAddress::Acceptable:
            return Acceptable;
        }
        return Invalid;
    }

private:
    std::function<void()> m_refused;
};

// The entry that opens the address field, told apart from the ports by this.
constexpr int kEntryRole = Qt::UserRole + 1;
// An address as long as the field shows whole.
const char *const kLongAddress = "rfc2217://lab-gateway.example.org:65535";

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
    // The closed box tells about the chosen port as well; the entry is never
    // the choice, it opens the field, whether clicked in the list or reached
    // with the arrow keys.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index == entryIndex()) {
            setCurrentIndex(m_lastChosen < entryIndex() ? m_lastChosen : -1);
            QTimer::singleShot(0, this, [this] { startTyping(); });
            return;
        }
        m_lastChosen = index;
        setToolTip(itemData(index, Qt::ToolTipRole).toString());
    });
    view()->setTextElideMode(Qt::ElideMiddle);
    view()->installEventFilter(this);
    view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QString name = networkPortAt(view()->indexAt(at));
        if (name.isEmpty())
            return;
        QMenu menu(view());
        QAction *remove = menu.addAction(Text(TextId::NetworkPortRemove).arg(name));
        if (menu.exec(view()->viewport()->mapToGlobal(at)) == remove) {
            hidePopup();
            removeNetworkPort(name);
        }
    });
}

int PortComboBox::entryIndex() const
{
    return count() > 0 && itemData(count() - 1, kEntryRole).toBool() ? count() - 1 : -1;
}

QStringList PortComboBox::portNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        if (i != entryIndex())
            names << itemText(i);
    }
    return names;
}

QString PortComboBox::networkPortAt(const QModelIndex &index) const
{
    const QString name = index.isValid() && index.row() != entryIndex() ? itemText(index.row()) : QString();
    return m_networkPorts.contains(name) ? name : QString();
}

void PortComboBox::removeNetworkPort(const QString &name)
{
    if (!m_networkPorts.removeAll(name))
        return;
    m_extraPorts.erase(std::remove_if(m_extraPorts.begin(), m_extraPorts.end(),
                                      [&](const auto &extra) { return extra.first == name; }),
                       m_extraPorts.end());
    refill();
    emit networkPortRemoved(name);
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

// Only a key that can begin a network port opens the field; every other
// one keeps the box's own search through the list.
static bool BeginsNetworkPort(const QKeyEvent *event)
{
    return !event->text().isEmpty() && event->text().at(0).isPrint()
           && CheckTypedAddress(event->text()) == TypedAddress::Intermediate;
}

void PortComboBox::keyPressEvent(QKeyEvent *event)
{
    // Keys sent to the box while its field is open are the field's.
    if (m_field) {
        QCoreApplication::sendEvent(m_field, event);
        return;
    }
    if (BeginsNetworkPort(event)) {
        startTyping(event->text());
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool PortComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            const QString name = networkPortAt(view()->currentIndex());
            if (!name.isEmpty()) {
                hidePopup();
                removeNetworkPort(name);
                return true;
            }
        }
        // Typing into the open list begins an address as into the closed box.
        if (BeginsNetworkPort(key)) {
            const QString text = key->text();
            hidePopup();
            startTyping(text);
            return true;
        }
    }
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finishTyping(false);
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            finishTyping(true);
    }
    return QComboBox::eventFilter(watched, event);
}

void PortComboBox::startTyping(const QString &text)
{
    if (m_field) {
        m_field->setFocus();
        return;
    }
    // Over the box, growing to the left as far as the window allows: the
    // panel beside the pages is narrower than an address.
    QWidget *host = window();
    auto *field = new QLineEdit(host);
    field->setObjectName(QStringLiteral("NetworkPortField"));
    field->setValidator(new NetworkAddressValidator(
        [this] { QTimer::singleShot(0, this, [this] { emit inputRefused(Text(TextId::NetworkPortNumberRange)); }); },
        field));
    field->setPlaceholderText(QStringLiteral("tcp://host:4001"));
    field->setToolTip(Text(TextId::NetworkPortFieldHint));
    const QRect box(mapTo(host, QPoint(0, 0)), size());
    const int wanted = field->fontMetrics().horizontalAdvance(QLatin1String(kLongAddress)) + 16;
    const int width = std::clamp(wanted, box.width(), std::max(box.right() + 1, box.width()));
    field->setGeometry(box.right() + 1 - width, box.top(), width, box.height());
    field->insert(text);
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { finishTyping(true); });
    m_field = field;
    field->show();
    field->raise();
    field->setFocus();
}

void PortComboBox::finishTyping(bool take)
{
    if (!m_field)
        return;
    QLineEdit *field = m_field;
    m_field = nullptr;
    const QString typed = field->text();
    field->removeEventFilter(this);
    field->hide();
    // The field goes once its own signal or event has been handled.
    field->deleteLater();
    if (take && ParseNetworkPort(typed))
        addExtraPort(typed);
    setFocus();
}

void PortComboBox::refill()
{
    const QString chosen = currentIndex() >= 0 && currentIndex() != entryIndex() ? currentText() : QString();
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
    const int ports = count();
    addItem(Text(TextId::NetworkPortEntry));
    setItemData(ports, true, kEntryRole);
    setItemData(ports, Text(TextId::NetworkPortFieldHint), Qt::ToolTipRole);
    const int kept = chosen.isEmpty() ? -1 : findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_lastChosen = kept >= 0 && kept < ports ? kept : (ports > 0 ? 0 : -1);
    setCurrentIndex(m_lastChosen);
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
