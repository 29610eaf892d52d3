// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HistoryServerDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "history/server/HistoryFailureText.h"
#include "history/server/PasswordFile.h"
#include "history/server/ServerHistoryWorker.h"

namespace tamers2 {

namespace {

// Edits one server address: the constructor fills the fields from the current one, typed() reads
// them back, and chosen() gives that, or nothing once the clear button was pressed. A check sends
// typed() to the worker, whose checked signal comes back to showChecked; that and writePassword
// both report through showResult, in the one label under the fields. The password goes from its
// field to WritePassword and is no part of the address.
constexpr std::pair<ServerTls, TextId> kTlsModes[] = {
    {ServerTls::Prefer, TextId::HistoryServerTlsPrefer},
    {ServerTls::Require, TextId::HistoryServerTlsRequire},
    {ServerTls::VerifyFull, TextId::HistoryServerTlsVerifyFull},
};

template <typename T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The worker is borrowed: the check button's handler keeps the bare pointer, so it must not be
// null and must live as long as the button can be clicked.
HistoryServerDialog::HistoryServerDialog(const std::optional<ServerAddress> &current, ServerHistoryWorker *worker,
                                         QWidget *parent)
    : QDialog(parent)
    , m_host(Named(new QLineEdit(this), "editHistoryServerHost"))
    , m_port(Named(new QSpinBox(this), "spinHistoryServerPort"))
    , m_database(Named(new QLineEdit(this), "editHistoryServerDatabase"))
    , m_user(Named(new QLineEdit(this), "editHistoryServerUser"))
    , m_tls(Named(new QComboBox(this), "cmbHistoryServerTls"))
    , m_password(Named(new QLineEdit(this), "editHistoryServerPassword"))
    , m_writePassword(
          Named(new QPushButton(Text(TextId::HistoryServerWritePassword), this), "btnHistoryServerWritePassword"))
    , m_check(Named(new QPushButton(Text(TextId::HistoryServerCheck), this), "btnHistoryServerCheck"))
    , m_checkResult(Named(new QLabel(this), "lblHistoryServerCheck"))
{
    setWindowTitle(Text(TextId::HistoryServerDialogTitle));
    const ServerAddress shown = current.value_or(ServerAddress{});
    m_host->setText(shown.host);
    // The range comes first: a spin box starts with 0..99, and a port such as 5432 set before it
    // would be cut to 99.
    m_port->setRange(1, 65535);
    m_port->setValue(shown.port);
    m_database->setText(shown.database);
    m_user->setText(shown.user);
    // Each entry carries its mode as an int, which typed() casts back, so the order of the list
    // does not depend on the enum's values.
    for (const auto &[tls, text] : kTlsModes)
        m_tls->addItem(Text(text), int(tls));
    // A mode only a hand-edited setting can hold is kept, under libpq's name.
    if (m_tls->findData(int(shown.tls)) < 0)
        m_tls->addItem(ServerTlsName(shown.tls), int(shown.tls));
    m_tls->setCurrentIndex(m_tls->findData(int(shown.tls)));

    auto *intro = new QLabel(Text(TextId::HistoryServerIntro), this);
    intro->setWordWrap(true);
    auto *password = Named(new QLabel(Text(TextId::HistoryServerPasswordNote).arg(PasswordFilePath()), this),
                           "lblHistoryServerPassword");
    password->setWordWrap(true);
    password->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_password->setEchoMode(QLineEdit::Password);
    // Push buttons in a dialog can take the Enter key by default; this one must not, or Enter
    // could write the password file unasked.
    m_writePassword->setAutoDefault(false);
    m_checkResult->setWordWrap(true);
    m_checkResult->setTextFormat(Qt::PlainText); // names what was typed: never markup
    m_checkResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_checkResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a few lines of the result from the start.
    m_checkResult->setMinimumHeight(4 * m_checkResult->fontMetrics().lineSpacing());

    auto *fields = new QFormLayout;
    fields->addRow(Text(TextId::HistoryServerHost), m_host);
    fields->addRow(Text(TextId::HistoryServerPort), m_port);
    fields->addRow(Text(TextId::HistoryServerDatabase), m_database);
    fields->addRow(Text(TextId::HistoryServerUser), m_user);
    fields->addRow(Text(TextId::HistoryServerTls), m_tls);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_writePassword);
    fields->addRow(Text(TextId::HistoryServerPassword), passwordRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The reset role raises neither accepted nor rejected, so this button needs its own connection
    // below.
    QPushButton *clear = buttons->addButton(Text(TextId::HistoryServerClear), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("btnHistoryServerClear"));
    buttons->button(QDialogButtonBox::Ok)->setText(Text(TextId::SaveButton));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(TextId::CancelButton));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(password);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_check);
    checkRow->addStretch();
    layout->addLayout(checkRow);
    layout->addWidget(m_checkResult);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(520);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Set before accept(), whose signals may lead a listener straight to chosen().
        m_cleared = true;
        accept();
    });
    // The button stays live while a check runs: disabling it would pass the
    // focus, and the Enter key, to "Без сервера".
    connect(m_check, &QPushButton::clicked, this, [this, worker] {
        showResult(Text(TextId::HistoryServerChecking));
        worker->check(typed());
    });
    connect(m_writePassword, &QPushButton::clicked, this, &HistoryServerDialog::writePassword);
    // The answer is handled in the dialog's thread, and the connection ends with the dialog, so a
    // late answer reaches nothing.
    connect(worker, &ServerHistoryWorker::checked, this, &HistoryServerDialog::showChecked);
}

HistoryServerDialog::~HistoryServerDialog() = default;

std::optional<ServerAddress> HistoryServerDialog::chosen() const
{
    if (m_cleared)
        return std::nullopt;
    return typed();
}

// Spaces around the host, database and user are dropped; an empty field is not refused here, so
// the address may have no host.
ServerAddress HistoryServerDialog::typed() const
{
    ServerAddress address;
    address.host = m_host->text().trimmed();
    address.port = m_port->value();
    address.database = m_database->text().trimmed();
    address.user = m_user->text().trimmed();
    address.tls = ServerTls(m_tls->currentData().toInt());
    return address;
}

// The address comes with the answer and is not read from the fields, which may have been edited
// while the check ran.
void HistoryServerDialog::showChecked(const ServerAddress &address, HistoryFailure failure)
{
    const QString where = ServerAddressText(address);
    showResult(failure == HistoryFailure::None ? Text(TextId::HistoryServerCheckOk).arg(where)
                                               : HistoryFailureDetail(failure, HistoryLocation::Server(address)));
}

void HistoryServerDialog::writePassword()
{
    const bool written = WritePassword(typed(), m_password->text());
    // Emptied whether or not the write succeeded, so after a failure the password has to be typed
    // again.
    m_password->clear();
    // Both values go in with one call: with chained calls a "%1" typed into a field would itself
    // be replaced by the path.
    showResult(written ? Text(TextId::HistoryServerPasswordWritten).arg(ServerAddressText(typed()), PasswordFilePath())
                       : Text(TextId::HistoryServerPasswordNotWritten).arg(PasswordFilePath()));
}

void HistoryServerDialog::showResult(const QString &text)
{
    m_checkResult->setText(text);
    // A result longer than its room makes the dialog taller below the
    // fields, never squeezes them.
    const int wanted = layout()->totalHeightForWidth(width());
    // At a height of 400, a result that needs 460 makes it 460; one that needs 380 leaves 400, so
    // the dialog does not shrink back.
    if (wanted > height())
        resize(width(), wanted);
}

} // namespace tamers2
