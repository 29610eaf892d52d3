// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/OperatorDialogs.h"

namespace tamers2 {

class StoredSettings;

// File dialogs that start in the folder where a file of the same kind (by
// the filter's suffix) was last chosen, and remember the folder of each file
// chosen. Boxes and the dialogs themselves are those of `dialogs`.
class FolderMemoryDialogs : public OperatorDialogs
{
public:
    FolderMemoryDialogs(OperatorDialogs &dialogs, StoredSettings &settings);

    void showError(QWidget *parent, const QString &text) override;
    void showInformation(QWidget *parent, const QString &caption, const QString &text) override;
    bool askQuestion(QWidget *parent, const QString &text) override;
    SaveChoice askSaveChanges(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const FileFilter &filter) override;
    QString saveFileName(QWidget *parent, const FileFilter &filter, const QString &proposedName) override;

private:
    FileFilter startingInLastFolder(const FileFilter &filter) const;
    QString remember(const FileFilter &filter, const QString &chosen);

    OperatorDialogs &m_dialogs;
    StoredSettings &m_settings;
};

} // namespace tamers2
