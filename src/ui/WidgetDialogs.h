// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/OperatorDialogs.h"

namespace tamers2 {

// The dialogs of the running program: message boxes and the platform's file dialogs.
class WidgetDialogs : public OperatorDialogs
{
public:
    void showError(QWidget *parent, const QString &text) override;
    void showInformation(QWidget *parent, const QString &caption, const QString &text) override;
    bool askQuestion(QWidget *parent, const QString &text) override;
    SaveChoice askSaveChanges(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const FileFilter &filter) override;
    QString saveFileName(QWidget *parent, const FileFilter &filter, const QString &proposedName) override;
};

} // namespace tamers2
