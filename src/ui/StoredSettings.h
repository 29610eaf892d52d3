// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>
#include <QVariantMap>

#include "texts/Texts.h"

#include "history/core/ServerAddress.h"

#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace tamers2 {

// The minutes the history page's own reading may wait between two reads.
inline constexpr std::pair<int, int> kAutoReadMinutesRange{1, 240};
// How many backups the window keeps of each instrument.
inline constexpr std::pair<int, int> kBackupsKeptRange{1, 999};

// What the window remembers between runs, in the platform's usual place
// (~/.config/tamers2/tamers2.conf, or the registry's Software\tamers2; in a
// portable folder the marker portable.ini beside the program). Every
// value is checked as it is read: a value of the wrong kind or out of range
// reads as not remembered, and a settings file that cannot be read or parsed
// is ignored as a whole, so a damaged file never stops the program. A file
// that is no regular file (a FIFO would block the start) or is far larger
// than the program writes is neither read nor written. A value stored as a
// serialised variant ("@Variant(...)", which the program never writes) is
// ignored before Qt sees it: its counts could ask for gigabytes, and Qt
// builds every value of a section once any key of it is read, and of the
// whole file when it writes. Such a file is read from a copy without those
// lines, and written back without them once something is set. Setters
// write at once; the file is written by the time the object is gone. Every
// part of the window reads and writes its settings through this class, so
// these checks hold for all of them.
class StoredSettings
{
public:
    // The platform's place for the application's organisation and name (SettingsFilePath).
    StoredSettings();
    // An INI file of that name instead, for trying the rules on a file of one's own.
    explicit StoredSettings(const QString &iniFile);
    ~StoredSettings();

    // In a portable folder, sends what Qt itself keeps between runs (the file
    // dialog's last folder and view, in a QSettings of its own) to the
    // folder's "data" instead of the user's profile. Does nothing elsewhere,
    // and on Windows, where Qt keeps those in the registry whatever is asked
    // (QtDialogRegistryGuard takes them back there).
    // Call once, after the application is named and before any dialog.
    static void KeepQtSettingsInPortableFolder();

    // Made just before one of Qt's file dialogs and gone after it: in a
    // portable folder on Windows, Qt's file dialog writes its last folder and
    // view to HKEY_CURRENT_USER\Software\QtProject whatever is asked; the
    // guard puts them back as they were when it was made (Kept). Does
    // nothing elsewhere.
    class QtDialogRegistryGuard
    {
    public:
        QtDialogRegistryGuard();
        ~QtDialogRegistryGuard();
        QtDialogRegistryGuard(const QtDialogRegistryGuard &) = delete;
        QtDialogRegistryGuard &operator=(const QtDialogRegistryGuard &) = delete;

        // What Qt's file dialog keeps under `software` (the registry's
        // HKEY_CURRENT_USER\Software on Windows): its group
        // QtProject/OrganizationDefaults/FileDialog, taken as it is and put
        // back as it was. Where the dialog's writing made a key (QtProject
        // itself, its OrganizationDefaults or FileDialog), putting back
        // removes that key whole; nothing else of QtProject (other Qt
        // programs' settings) is read or written.
        class Kept
        {
        public:
            explicit Kept(QSettings &software);
            void putBack(QSettings &software) const;

        private:
            QString m_firstMissing; // the shallowest key of the group's path not there; empty: all were
            QVariantMap m_values;
        };

    private:
        std::unique_ptr<QSettings> m_software; // the guard's one reader of the registry
        std::optional<Kept> m_kept;
    };

    // The chosen port; empty when none is remembered.
    QString port() const;
    void setPort(const QString &name);
    // Network ports typed in earlier runs, the last used first; names that are
    // no valid network port are left out.
    QStringList networkPorts() const;
    void setNetworkPorts(const QStringList &names);
    std::optional<quint16> deviceNumber() const;
    void setDeviceNumber(quint16 number);
    // QWidget::saveGeometry() of the window: size, position, maximised state.
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray &geometry);
    // The page shown, 0 to pageCount-1; nullopt when none is remembered.
    std::optional<int> page(int pageCount) const;
    void setPage(int index);
    // Whether every write to the instrument is asked about first (the first
    // of a session always is), and whether a write is read back and compared.
    std::optional<bool> askEveryWrite() const;
    void setAskEveryWrite(bool ask);
    std::optional<bool> verifyWrites() const;
    void setVerifyWrites(bool verify);
    // How many backups before writes are kept of each instrument (kBackupsKeptRange).
    std::optional<int> backupsKept() const;
    void setBackupsKept(int kept);
    // Whether completed archive reads and snapshots go into the measurement history.
    std::optional<bool> mergeIntoHistory() const;
    void setMergeIntoHistory(bool merge);
    // Whether the history page reads new measurements by itself, and every
    // how many minutes (1..240).
    std::optional<bool> autoReadHistory() const;
    void setAutoReadHistory(bool on);
    std::optional<int> autoReadMinutes() const;
    void setAutoReadMinutes(int minutes);
    // The lab's history server; nothing when none is set. Its address never
    // holds a password (libpq's password file does): a stored one that
    // does is read as none.
    std::optional<ServerAddress> historyServer() const;
    void setHistoryServer(const std::optional<ServerAddress> &address);
    // The receipt preview's paper in characters a line, one of kPaperWidths;
    // nullopt when none is remembered.
    std::optional<int> paperWidth() const;
    void setPaperWidth(int width);
    // The window's language as chosen in its settings; nullopt for the
    // system's (nothing chosen, or a value that names no language).
    std::optional<TextLanguage> language() const;
    void setLanguage(std::optional<TextLanguage> language);
    // The folder a file dialog for files with this suffix (prn, ind, txt,
    // bin) last chose a file in; empty when none is remembered, the suffix is
    // not one of these, or the folder no longer exists.
    QString lastFolder(const QString &suffix) const;
    void setLastFolder(const QString &suffix, const QString &folder);

    // The port to choose at start from those listed: the remembered one when
    // it is still there, otherwise the first; empty for an empty list.
    static QString StartPort(const QStringList &listed, const QString &remembered);

private:
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

    // The copy without serialised variants that m_settings works on, and the
    // file it is written back to when something was set.
    std::unique_ptr<QTemporaryFile> m_copy;
    QString m_copyOf;
    bool m_changed = false;
    std::unique_ptr<QSettings> m_settings; // null: the file is neither read nor written
    bool m_readable = false;
};

} // namespace tamers2
