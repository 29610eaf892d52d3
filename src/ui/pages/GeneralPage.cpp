// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/GeneralPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include "texts/Texts.h"

#include "model/Pages.h"

namespace tamers2 {

namespace {

// The short time format of the locale without its seconds: the display
// changes at each minute boundary.
QString ShortTimeWithoutSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator before the seconds goes with them: "HH:mm:ss" becomes "HH:mm", and "h:mm:ss
    // AP" becomes "h:mm AP".
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format.trimmed();
}

} // namespace

// Controls are looked up by object name, the tab first because the other lookups start from it;
// m_tab must therefore stay declared before them. The form must contain these names, since
// findChild() gives null for a missing one and the pointers are used directly.
GeneralPage::GeneralPage(const PageContext &context)
    : m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabMain")))
    , m_versProg(m_tab->findChild<QLineEdit *>(QStringLiteral("versProg")))
    , m_indTime(m_tab->findChild<QLineEdit *>(QStringLiteral("IndTime")))
    , m_label6(m_tab->findChild<QLabel *>(QStringLiteral("Label6")))
    , m_label7(m_tab->findChild<QLabel *>(QStringLiteral("Label7")))
    , m_groupBox2(m_tab->findChild<QGroupBox *>(QStringLiteral("GroupBox2")))
    , m_groupWrite(m_tab->findChild<QGroupBox *>(QStringLiteral("GroupWrite")))
    , m_askEveryWrite(m_tab->findChild<QCheckBox *>(QStringLiteral("chkAskEveryWrite")))
    , m_verifyWrites(m_tab->findChild<QCheckBox *>(QStringLiteral("chkVerifyWrites")))
{
    // Both fields stay empty until show() and showDeviceTime() fill them.
    m_versProg->clear();
    m_indTime->clear();
}

void GeneralPage::show(const MemoryImage &image) { m_versProg->setText(VersionText(image)); }

// Leaves the two value fields alone, so calling it again loses nothing that is shown.
void GeneralPage::applyTexts()
{
    m_label6->setText(Text(TextId::ProgramVersionLabel));
    m_label7->setText(Text(TextId::DeviceTimeLabel));
    m_groupBox2->setTitle(Text(TextId::GeneralInfoGroup));
    m_groupWrite->setTitle(Text(TextId::WriteSettingsGroup));
    m_askEveryWrite->setText(Text(TextId::AskBeforeEveryWrite));
    m_verifyWrites->setText(Text(TextId::VerifyAfterWrite));
}

void GeneralPage::showDeviceTime(const QDateTime &time)
{
    // An invalid time clears the field, so an earlier reading does not stay on view.
    if (!time.isValid()) {
        m_indTime->clear();
        return;
    }
    // The application's default locale, which decides the order and separators of date and time.
    const QLocale locale;
    m_indTime->setText(locale.toString(time.date(), QLocale::ShortFormat) + QStringLiteral("  ")
                       + locale.toString(time.time(), ShortTimeWithoutSeconds(locale)));
}

} // namespace tamers2
