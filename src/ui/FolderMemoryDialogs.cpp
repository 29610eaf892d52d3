// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FolderMemoryDialogs.h"

#include <QFileInfo>

#include "ui/StoredSettings.h"

namespace tamers2 {

// Wraps another set of dialogs: the message boxes pass straight through, while both file dialogs
// get their starting folder from the settings before the call and store the folder of the chosen
// file after it. Dialogs and settings are held by reference, so both must outlive this object.
FolderMemoryDialogs::FolderMemoryDialogs(OperatorDialogs &dialogs, StoredSettings &settings)
    : m_dialogs(dialogs)
    , m_settings(settings)
{
}

void FolderMemoryDialogs::showError(QWidget *parent, const QString &text) { m_dialogs.showError(parent, text); }

void FolderMemoryDialogs::showInformation(QWidget *parent, const QString &caption, const QString &text)
{
    m_dialogs.showInformation(parent, caption, text);
}

bool FolderMemoryDialogs::askQuestion(QWidget *parent, const QString &text)
{
    return m_dialogs.askQuestion(parent, text);
}

SaveChoice FolderMemoryDialogs::askSaveChanges(QWidget *parent, const QString &text)
{
    return m_dialogs.askSaveChanges(parent, text);
}

QString FolderMemoryDialogs::openFileName(QWidget *parent, const FileFilter &filter)
{
    return remember(filter, m_dialogs.openFileName(parent, startingInLastFolder(filter)));
}

QString FolderMemoryDialogs::saveFileName(QWidget *parent, const FileFilter &filter, const QString &proposedName)
{
    return remember(filter, m_dialogs.saveFileName(parent, startingInLastFolder(filter), proposedName));
}

FileFilter FolderMemoryDialogs::startingInLastFolder(const FileFilter &filter) const
{
    FileFilter started = filter;
    // A folder the caller has set wins; the remembered one, kept per default suffix, only fills an
    // empty field.
    if (started.folder.isEmpty())
        started.folder = m_settings.lastFolder(filter.defaultSuffix);
    return started;
}

QString FolderMemoryDialogs::remember(const FileFilter &filter, const QString &chosen)
{
    // A cancelled dialog gives an empty name, which must leave the remembered folder as it was.
    if (!chosen.isEmpty())
        m_settings.setLastFolder(filter.defaultSuffix, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace tamers2
