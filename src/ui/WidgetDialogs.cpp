// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WidgetDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "texts/Texts.h"

#include "ui/StoredSettings.h"

namespace tamers2 {

namespace {

// Puts the program's questions, messages and file choices on screen as modal Qt dialogs and hands
// back the operator's answer. The two message boxes share one plain-text helper, and both file
// dialogs are set up by their callers and then run through one function, where an empty name means
// cancelled.
QString QtFilter(const FileFilter &filter)
{
    // Qt takes the patterns from the parentheses: the description "Images" with the mask "*.bin
    // *.prn" gives "Images (*.bin *.prn)".
    return filter.description + QStringLiteral(" (") + filter.mask + QLatin1Char(')');
}

// Runs a file dialog; empty text when cancelled.
QString RunFileDialog(QFileDialog &dialog, const FileFilter &filter)
{
    dialog.setNameFilter(QtFilter(filter));
    // Qt adds this suffix to a typed name that has none.
    dialog.setDefaultSuffix(filter.defaultSuffix);
    // An empty folder leaves the dialog in the directory it would open by itself.
    if (!filter.folder.isEmpty())
        dialog.setDirectory(filter.folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A message naming files or servers' texts: shown as it is, never as markup.
void plainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // such.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void WidgetDialogs::showError(QWidget *parent, const QString &text)
{
    plainMessage(parent, QMessageBox::Critical, Text(TextId::ErrorCaption), text);
}

void WidgetDialogs::showInformation(QWidget *parent, const QString &caption, const QString &text)
{
    plainMessage(parent, QMessageBox::Information, caption, text);
}

bool WidgetDialogs::askQuestion(QWidget *parent, const QString &text)
{
    // No is the default: Enter pressed by habit changes nothing.
    return QMessageBox::question(parent, Text(TextId::WindowCaption), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

SaveChoice WidgetDialogs::askSaveChanges(QWidget *parent, const QString &text)
{
    // No standard buttons: the three added below carry the program's own texts.
    QMessageBox box(QMessageBox::Question, Text(TextId::WindowCaption), text, QMessageBox::NoButton, parent);
    QPushButton *save = box.addButton(Text(TextId::SaveButton), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(Text(TextId::DontSaveButton), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(Text(TextId::CancelButton), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape and closing the box count as Cancel, so neither can throw edits away.
    box.setEscapeButton(cancel);
    box.exec();
    // The answer is told by comparing button pointers; whatever is neither Save nor Discard falls
    // through to Cancel, the answer that loses nothing.
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

QString WidgetDialogs::openFileName(QWidget *parent, const FileFilter &filter)
{
    // The file need not exist: a missing file is reported as a read error.
    const StoredSettings::QtDialogRegistryGuard registry;
    // Declared after the guard, the dialog is destroyed before it, so the guard covers the
    // dialog's whole life.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    return RunFileDialog(dialog, filter);
}

QString WidgetDialogs::saveFileName(QWidget *parent, const FileFilter &filter, const QString &proposedName)
{
    const StoredSettings::QtDialogRegistryGuard registry;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The proposed name is selected before the dialog runs, so the operator can accept or change
    // it.
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    return RunFileDialog(dialog, filter);
}

} // namespace tamers2
