// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/ArchiveSync.h"

#include "history/core/HistoryPeriod.h"
#include "history/core/HistoryStore.h"
#include "history/core/ServerAddress.h"

#include "ui/HistoryGrid.h"
#include "ui/pages/HistoryPageWidgets.h"
#include "ui/pages/WindowPage.h"

#include "app/HistoryForwarder.h"
#include "print/ReportPages.h"

#include <optional>

namespace tamers2 {

class GridTableModel;
class HistoryServerPanel;
class HistoryService;
class StoredSettings;
struct PushResult;
struct ServerRead;

// The measurement history page: the records of one instrument or of all,
// over a period, as a table and as a chart, with their count and first and
// last date. Its read is the incremental one (the records the history lacks),
// its file command imports a snapshot, its save exports what it shows. Every
// other archive read and snapshot is merged into the history through it.
//
// The page shows and binds; the history's jobs are its HistoryService's. A
// failure of the history says so on the status line and never stops what the
// instrument's read brought.
//
// With a lab server set ("Сервер…"), every merge is written to the local
// file first, as without one, and then what the server lacks is pushed to
// it off the window's thread (HistoryForwarder); the page shows the
// server's history of every instrument of the lab, read on that thread as
// well, and how many records wait to be pushed. A server that cannot be
// reached is said on the page, and the local history is shown instead.
class HistoryPage : public QObject, public WindowPage
{
    Q_OBJECT

public:
    explicit HistoryPage(const PageContext &context);
    ~HistoryPage() override;

    Page page() const override { return Page::History; }
    QWidget *tab() const override { return m_w.tab; }
    // The page shows the history, not the image.
    void show(const MemoryImage &) override {}
    void showSnapshot(const MemoryImage &, int) override {}
    // The shown records: a .txt name gets the measurement table's text,
    // any other the spreadsheet CSV of the regional settings.
    bool saveText(const QString &fileName, FileFailure *failure) override;
    bool holdsNoRecords() const override;
    void applyTexts() override;
    void fitColumns() override;

    // The SQLite history in `file` (the window's default: DefaultHistoryFile).
    void setHistoryFile(const QString &file);
    QString historyFile() const;

    // Whether completed reads of the archive are merged (on by default).
    bool mergesReads() const;
    void setMergesReads(bool merge);

    // The incremental read, driven by the window's transfers: the first
    // range to read of the archive range, or nothing when the history failed
    // (said on the status line).
    std::optional<AddressRange> beginRead(const AddressRange &archiveRange, quint16 number,
                                          const QString &port) override;
    bool readsInSteps() const override;
    // The last range was read into `image`: the next one, or nothing when the
    // read is complete (or the history failed: its end says so).
    std::optional<AddressRange> nextReadStep(const MemoryImage &image) override;
    int readStepBytes() const override;
    // Nothing is merged; the instrument's failure (not the operator's stop)
    // is kept as its last one.
    void readStepsAborted(LinkFailure failure) override;
    // The end of its own read merges what the read found and says how many
    // records were new; every other archive read and every full snapshot
    // adds the records the image holds within `range`, unless merging is
    // off, and says something only when they could not be kept.
    QString transferDone(const TransferKind &done, const MemoryImage &image, const AddressRange &range, quint16 number,
                         const QString &port) override;

    // Merging on or off, and the lab's server.
    void restoreSettings(const StoredSettings &settings) override;
    void storeSettings(StoredSettings &settings) const override;

    // "Читать из файла": a snapshot chosen by the operator into the history,
    // its records counted as those of instrument `number`.
    void importRecords(quint16 number) override;

    // The lab's history server, nothing for none. Setting one pushes at
    // once what waits for it and shows its history. Where this build has no
    // PostgreSQL driver the address is kept (for the settings) but not used,
    // and the page says the history stays on this computer.
    void setServer(const std::optional<ServerAddress> &address);
    std::optional<ServerAddress> server() const;
    // The window's settings, where a server accepted in "Сервер…" is saved
    // at once (not only when the window closes); they outlive the page.
    void keepSettingsIn(StoredSettings *settings);
    // While records wait for the server, or it could not be pushed to or
    // read, a push (and with it a read) is tried again every so often, as
    // "Отправить сейчас" does at once.
    static constexpr int kRetryMs = HistoryForwarder::kRetryMs;
    void setRetryInterval(int ms);
    // "Читать новые измерения автоматически": while it is on, autoReadDue()
    // comes every interval (minutes in the page, any for tests); the window
    // runs the page's read then if nothing else runs.
    bool readsByItself() const;
    void setReadsByItself(bool on);
    void setAutoReadInterval(int ms);

    // Records waiting to be pushed, as the last push counted them; -1 before
    // one has ended.
    qint64 waitingForServer() const;
    bool pushing() const;
    // Whether the records shown are the server's (else the local history's).
    bool showsServer() const { return m_showsServer; }

    // The shown records' grid, for tests and pictures.
    const HistoryGrid &grid() const { return m_grid; }

signals:
    // Time for the automatic read.
    void autoReadDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The end of the page's own read, in words.
    QString finishSync();
    // A failure of the history on the status line, after `lead` when given.
    void sayFailure(HistoryFailure failure, const QString &lead = QString());
    QString failureNote(HistoryFailure failure, const QString &lead) const;
    void offerNewHistory();
    // The records anew from the store, by the filter; later when the page is
    // hidden. With a server: asked of it, shown when they come.
    void reload();
    // The file changed on disk since the records shown were read.
    bool writtenElsewhere() const;
    void reloadSoon();
    void loadLocal();
    void showRows(QVector<HistoryRow> rows);
    void serverRead(const ServerRead &read);
    // `fromServer`: the ids are the server's; a choice among the other
    // source's instruments is dropped.
    void fillInstruments(const QVector<HistoryInstrument> &instruments, bool fromServer);
    // The chosen instrument's health and the gaps of the records shown,
    // from the local history (a server keeps neither).
    void showGapsAndHealth();
    void renameChosen();
    // The period chosen from the list: "с – по" begins with the days the
    // records shown span.
    void periodChosen();
    // A date typed or picked: the period is "с – по" from then on.
    void dateEdited();

    HistoryPageWidgets m_w;
    OperatorDialogs *m_dialogs;
    StatusLine *m_status;
    HistoryGrid m_grid;
    GridTableModel *m_model;
    HistoryService *m_service;
    HistoryServerPanel *m_server;
    HistoryPeriod m_shownPeriod = HistoryPeriod::All;
    QVector<HistoryInstrument> m_instruments;
    bool m_stale = true;
    QString m_shownStamp; // HistoryFileStamp of the records shown

    bool m_showsServer = false;
};

} // namespace tamers2
