// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/GeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "texts/Texts.h"

#include "model/ClockOffset.h"
#include "model/Pages.h"

#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/WindowLanguage.h"
#include "ui/WindowLocale.h"

namespace tamers2 {

namespace {

// A length of time the way a clock's error is told: the two largest units.
QString DurationText(qint64 seconds)
{
    // Integer division drops the remainder at each step, and the modulo in the branches below wins
    // back the second unit. 86399 s gives 1439 minutes, 23 hours and 0 days, so it is told as 23
    // and 59; the 59 seconds left over are cut off, not rounded.
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    // The largest non-zero unit picks the wording, and a zero second unit is still told: 3600 s is
    // 1 hour and 0 minutes. The count must not be negative, or all three tests fail and it comes
    // out as bare seconds.
    if (days > 0)
        return Text(TextId::DurationDays).arg(days).arg(hours % 24);
    if (hours > 0)
        return Text(TextId::DurationHours).arg(hours).arg(minutes % 60);
    if (minutes > 0)
        return Text(TextId::DurationMinutes).arg(minutes).arg(seconds % 60);
    return Text(TextId::DurationSeconds).arg(seconds);
}

// The group goes where the page's bottom space begins, the space below it.
void PlaceBelowGroups(QGridLayout &page, QWidget *group)
{
    // One past the last row: if no spacer turns up in column 0, the group is simply appended
    // there.
    int row = page.rowCount();
    for (int i = 0; i < page.count(); ++i) {
        int at = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        page.getItemPosition(i, &at, &column, &rows, &columns);
        // The topmost spacer in column 0 wins; spacers in other columns do not mark the bottom
        // space.
        if (column == 0 && page.itemAt(i)->spacerItem() && at < row)
            row = at;
    }
    // With the spacer in row 2, it moves to row 3 and the group takes row 2. It has to leave
    // first, because a grid layout lets two items share a cell. removeItem() hands the item to the
    // caller and addItem() gives it back to the layout, so it is neither lost nor deleted.
    if (QLayoutItem *space = page.itemAtPosition(row, 0); space && space->spacerItem()) {
        page.removeItem(space);
        page.addItem(space, row + 1, 0);
    }
    page.addWidget(group, row, 0);
}

} // namespace

// The sign only chooses the words; DurationText() gets the size, at least 2. So -1, 0 and 1 are on
// time, and -192 is behind by 3 minutes 12 seconds.
QString ClockDifferenceText(qint64 aheadSeconds)
{
    if (aheadSeconds > 1)
        return Text(TextId::ClockAhead).arg(DurationText(aheadSeconds));
    if (aheadSeconds < -1)
        return Text(TextId::ClockBehind).arg(DurationText(-aheadSeconds));
    return Text(TextId::ClockOnTime);
}

// The form must hold the object names looked up here, since the body uses the results directly.
// m_tab has to be initialised first, as the look-ups and the new widgets need it, and
// m_languageRow before its label and box. The new widgets have Qt parents, which delete them.
GeneralPage::GeneralPage(const PageContext &context)
    : m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabMain")))
    , m_versProg(m_tab->findChild<QLineEdit *>(QStringLiteral("versProg")))
    , m_indTime(m_tab->findChild<QLineEdit *>(QStringLiteral("IndTime")))
    , m_label6(m_tab->findChild<QLabel *>(QStringLiteral("Label6")))
    , m_label7(m_tab->findChild<QLabel *>(QStringLiteral("Label7")))
    , m_snapshotLabel(new QLabel(m_tab))
    , m_snapshot(new QLineEdit(m_tab))
    , m_groupBox2(m_tab->findChild<QGroupBox *>(QStringLiteral("GroupBox2")))
    , m_groupWrite(m_tab->findChild<QGroupBox *>(QStringLiteral("GroupWrite")))
    , m_askEveryWrite(m_tab->findChild<QCheckBox *>(QStringLiteral("chkAskEveryWrite")))
    , m_verifyWrites(m_tab->findChild<QCheckBox *>(QStringLiteral("chkVerifyWrites")))
    , m_backupsKept(m_tab->findChild<QLabel *>(QStringLiteral("lblBackupsKept")))
    , m_languageRow(new QWidget(m_tab))
    , m_languageLabel(new QLabel(m_languageRow))
    , m_language(new QComboBox(m_languageRow))
    , m_status(context.status)
{
    m_versProg->clear();
    m_indTime->clear();
    m_snapshot->setObjectName(QStringLiteral("SnapshotFile"));
    m_snapshot->setReadOnly(true);
    if (auto *group = qobject_cast<QGridLayout *>(m_groupBox2->layout())) {
        // Adding the label opens a new row and so raises rowCount(); the field then needs the
        // count less one to land beside it. With two rows, the label goes to row 2 and the field
        // to 3 - 1 = 2.
        group->addWidget(m_snapshotLabel, group->rowCount(), 0);
        group->addWidget(m_snapshot, group->rowCount() - 1, 1);
        group->setColumnStretch(1, 1);
    }
    // The page grows with the window: the space beside the group goes to it.
    if (auto *page = qobject_cast<QGridLayout *>(m_tab->layout())) {
        if (QLayoutItem *beside = page->itemAtPosition(0, 1); beside && beside->spacerItem())
            beside->spacerItem()->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        page->setColumnStretch(0, 1);
        PlaceBelowGroups(*page, m_languageRow);
        // A spacer's changed size counts only once its layout is invalidated.
        page->invalidate();
    }
    // One line, not a group: the page stays as short as it was.
    m_language->setObjectName(QStringLiteral("cmbLanguage"));
    m_languageLabel->setBuddy(m_language);
    auto *languageRow = new QHBoxLayout(m_languageRow);
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->addWidget(m_languageLabel);
    languageRow->addWidget(m_language);
    languageRow->addStretch(1);
    // Nothing chosen is the system's language; the items hold the codes settings keep.
    m_language->addItems({QString(), QString(), QString()});
    m_language->setItemData(1, LanguageCode(TextLanguage::Russian));
    m_language->setItemData(2, LanguageCode(TextLanguage::English));
    // activated comes only from the operator's choice, so restoreSettings() sets the box without
    // this message.
    QObject::connect(m_language, &QComboBox::activated, m_language,
                     [this]() { m_status->say(Text(TextId::LanguageAtNextStart)); });
    // Room for a date, a time and the clock's error of hours.
    m_indTime->setMinimumWidth(
        m_indTime->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000  00:00:00, ")
                                                   + Text(TextId::ClockBehind).arg(DurationText(86399)))
        + 16);
    showSnapshotFile({});
}

void GeneralPage::show(const MemoryImage &image) { m_versProg->setText(VersionText(image)); }

// The constructor does not call this, so the labels and language items it makes stay blank until
// the first call. Item texts are replaced in place, which keeps the choice and the codes.
void GeneralPage::applyTexts()
{
    m_label6->setText(Text(TextId::ProgramVersionLabel));
    m_label7->setText(Text(TextId::DeviceTimeLabel));
    m_snapshotLabel->setText(Text(TextId::SnapshotTakenLabel));
    m_groupBox2->setTitle(Text(TextId::GeneralInfoGroup));
    m_groupWrite->setTitle(Text(TextId::WriteSettingsGroup));
    m_askEveryWrite->setText(Text(TextId::AskBeforeEveryWrite));
    m_verifyWrites->setText(Text(TextId::VerifyAfterWrite));
    m_backupsKept->setText(Text(TextId::BackupsKeptLabel));
    m_languageLabel->setText(Text(TextId::LanguageGroup));
    m_language->setItemText(0, Text(TextId::LanguageSystem));
    m_language->setItemText(1, Text(TextId::LanguageRussian));
    m_language->setItemText(2, Text(TextId::LanguageEnglish));
}

void GeneralPage::restoreSettings(const StoredSettings &settings)
{
    const auto language = settings.language();
    // The stored language is found by its code, not by its position in the list.
    m_language->setCurrentIndex(language ? m_language->findData(LanguageCode(*language)) : 0);
}

void GeneralPage::storeSettings(StoredSettings &settings) const
{
    settings.setLanguage(LanguageNamed(m_language->currentData().toString()));
}

void GeneralPage::showDeviceTime(const QDateTime &time)
{
    if (!time.isValid()) {
        m_indTime->clear();
        return;
    }
    // The difference is taken once, at this call; it does not run on with the clocks.
    m_indTime->setText(DateTimeWithSeconds(time, QStringLiteral("  ")) + QStringLiteral(", ")
                       + ClockDifferenceText(ClockOffsetS(time, QDateTime::currentDateTime())));
}

void GeneralPage::showSnapshotFile(const QString &fileName)
{
    m_snapshotLabel->setVisible(!fileName.isEmpty());
    m_snapshot->setVisible(!fileName.isEmpty());
    if (fileName.isEmpty()) {
        m_snapshot->clear();
        return;
    }
    const QFileInfo file(fileName);
    m_snapshot->setText(
        Text(TextId::SnapshotTakenValue).arg(file.fileName(), DateTimeWithSeconds(file.lastModified())));
    // The line has only the file's own name; the full path is in the tooltip.
    m_snapshot->setToolTip(QDir::toNativeSeparators(file.absoluteFilePath()));
    // setText() leaves the cursor at the end, which would scroll a long name out of sight at its
    // start.
    m_snapshot->setCursorPosition(0);
}

// isHidden() tells only whether the field itself was hidden; isVisible() would also be false while
// another tab is in front, and the text would be lost.
QString GeneralPage::snapshotText() const { return m_snapshot->isHidden() ? QString() : m_snapshot->text(); }

} // namespace tamers2
