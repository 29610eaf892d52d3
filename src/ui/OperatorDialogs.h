// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace tamers2 {

// One file type a file dialog offers: a description and a mask ("*.prn").
struct FileFilter
{
    QString description;
    QString mask;
    QString defaultSuffix; // appended when the operator types a name without one
    QString folder;        // where the dialog starts; empty: where the platform starts it
};

// The operator's answer to "Сохранить изменения?".
enum class SaveChoice { Save, Discard, Cancel };

// The modal boxes and file dialogs the window opens. The window calls only
// this interface, so a scripted implementation can answer them in tests.
class OperatorDialogs
{
public:
    virtual ~OperatorDialogs() = default;

    // Modal error box captioned "Ошибка" with an OK button.
    virtual void showError(QWidget *parent, const QString &text) = 0;
    // Modal information box with an OK button.
    virtual void showInformation(QWidget *parent, const QString &caption, const QString &text) = 0;
    // Modal question with Yes and No; true for Yes.
    virtual bool askQuestion(QWidget *parent, const QString &text) = 0;
    // Modal question with Сохранить, Не сохранять and Отмена; Сохранить is the
    // default, Escape and closing the box answer Отмена.
    virtual SaveChoice askSaveChanges(QWidget *parent, const QString &text) = 0;
    // The chosen file name, or an empty text when the operator cancelled.
    virtual QString openFileName(QWidget *parent, const FileFilter &filter) = 0;
    // Asks before replacing an existing file; proposedName fills the name field.
    virtual QString saveFileName(QWidget *parent, const FileFilter &filter, const QString &proposedName) = 0;
};

} // namespace tamers2
