// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/ArchiveSync.h"
#include "model/HistoryGrid.h"
#include "model/HistoryPeriod.h"

#include "history/HistoryStore.h"
#include "history/ServerAddress.h"

#include "ui/pages/WindowPage.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace tamers2 {

class ArchiveChartView;
class ElidedLabel;
class GridTableModel;
class ServerHistoryWorker;
class StoredSettings;
struct PushResult;
struct ServerRead;

// The measurement history page: the records of one instrument or of all,
// over a period, as a table and as a chart, with their count and first and
// last date. Its read is the incremental one (the records the history lacks),
// its file command imports a snapshot, its save exports what it shows. Every
// other archive read and snapshot is merged into the history through it.
//
// The history is reached only through HistoryStore; which store is the
// opener's business. A failure of the history says so on the status line and
// never stops what the instrument's read brought.
//
// With a lab server set ("Сервер…"), every merge is written to the local
// file first, as without one, and then what the server lacks is pushed to
// it off the window's thread (ServerHistoryWorker); the page shows the
// server's history of every instrument of the lab, read on that thread as
// well, and how many records wait to be pushed. A server that cannot be
// reached is said on the page, and the local history is shown instead.
class HistoryPage : public QObject, public WindowPage
{
    Q_OBJECT

public:
    // Opens the history, for writing or only to read (then nothing is
    // created or changed); null with *failure set when it cannot be opened.
    using StoreOpener = std::function<std::unique_ptr<HistoryStore>(bool writes, HistoryFailure *failure)>;

    explicit HistoryPage(const PageContext &context);
    ~HistoryPage() override;

    Page page() const override { return Page::History; }
    QWidget *tab() const override { return m_tab; }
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
    QString historyFile() const { return m_file; }

    // Whether completed reads of the archive are merged (on by default).
    bool mergesReads() const;
    void setMergesReads(bool merge);

    // The incremental read, driven by the window's transfers: the first
    // range to read of the archive range, or nothing when the history failed
    // (said on the status line).
    std::optional<AddressRange> beginRead(const AddressRange &archiveRange, quint16 number,
                                          const QString &port) override;
    bool readsInSteps() const override { return m_sync.has_value(); }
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
    std::optional<ServerAddress> server() const { return m_serverAddress; }
    // The window's settings, where a server accepted in "Сервер…" is saved
    // at once (not only when the window closes); they outlive the page.
    void keepSettingsIn(StoredSettings *settings) { m_settings = settings; }
    // While records wait for the server, or it could not be pushed to or
    // read, a push (and with it a read) is tried again every so often, as
    // "Отправить сейчас" does at once.
    static constexpr int kRetryMs = 60000;
    void setRetryInterval(int ms);
    // "Читать новые измерения автоматически": while it is on, autoReadDue()
    // comes every interval (minutes in the page, any for tests); the window
    // runs the page's read then if nothing else runs.
    bool readsByItself() const;
    void setReadsByItself(bool on);
    void setAutoReadInterval(int ms);

    // Records waiting to be pushed, as the last push counted them; -1 before
    // one has ended.
    qint64 waitingForServer() const { return m_waiting; }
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
    QString mergeRead(const MemoryImage &image, const AddressRange &read, quint16 number, const QString &port);
    QString finishSync();

    // The store, opened when first needed, read-only until something is
    // to be written; null when it cannot be: why is put into *why, or said
    // on the status line when `why` is null.
    HistoryStore *store(bool writes, QString *why = nullptr);
    // The failure in words after `lead`; a damaged file is let go and a new
    // history offered once the running command has ended.
    QString failureNote(HistoryFailure failure, const QString &lead);
    void storeFailed(HistoryFailure failure, const QString &lead);
    void offerNewHistory();
    // The records anew from the store, by the filter; later when the page is
    // hidden. With a server: asked of it, shown when they come.
    void reload();
    void reloadSoon();
    void loadLocal();
    void showRows(QVector<HistoryRow> rows);
    bool usesServer() const { return m_worker && m_serverAddress; }
    // After a merge: pushes what waits for the server, when one is set.
    void forwardToServer();
    void pushEnded(const PushResult &result);
    void serverRead(quint64 ticket, const ServerRead &read);
    void chooseServer();
    void showServerState();
    // The retry timer runs while something is owed to or from the server.
    void scheduleRetry();
    // `fromServer`: the ids are the server's; a choice among the other
    // source's instruments is dropped.
    void fillInstruments(const QVector<HistoryInstrument> &instruments, bool fromServer);
    void showInstrumentDetail();
    // The chosen instrument's health and the gaps of the records shown,
    // from the local history (a server keeps neither).
    void showGapsAndHealth(HistoryStore *history);
    void renameChosen();
    // "Отчёт…": the report of the page's instrument and period, from the
    // history file of this computer.
    void openReport();
    // "Группы…": the lab's group names, kept in this computer's history
    // (and pushed to the server with the records).
    void editGroups();
    // "Пределы…": the lab's quality limits, kept and pushed as the groups.
    void editLimits();
    HistoryPeriod period() const;
    HistoryFilter filter() const;
    void showSpan();
    // The period chosen from the list: "с – по" begins with the days the
    // records shown span.
    void periodChosen();
    // A date typed or picked: the period is "с – по" from then on.
    void dateEdited();
    // What the status line and the span say of a "с – по" whose start is
    // after its end; empty for any other period or range.
    QString reversedRange() const;

    QWidget *m_tab;
    OperatorDialogs *m_dialogs;
    StatusLine *m_status;
    QComboBox *m_instrument;
    QLabel *m_instrumentLabel;
    QLabel *m_instrumentDetail;
    QLabel *m_periodLabel;
    QComboBox *m_period;
    QDateEdit *m_from;
    QDateEdit *m_to;
    HistoryPeriod m_shownPeriod = HistoryPeriod::All;
    QLabel *m_span;
    QLabel *m_health;
    QLabel *m_gaps;
    ElidedLabel *m_server;
    QPushButton *m_serverButton;
    QPushButton *m_reportButton;
    QPushButton *m_groupsButton;
    QPushButton *m_limitsButton;
    QPushButton *m_pushNow;
    QLabel *m_serverNote;
    QCheckBox *m_merge;
    QCheckBox *m_autoRead;
    QSpinBox *m_autoMinutes;
    QTimer *m_autoTimer;
    ArchiveChartView *m_chart;
    QTableView *m_table;
    HistoryGrid m_grid;
    GridTableModel *m_model;

    QString m_file;
    StoreOpener m_opener;
    std::unique_ptr<HistoryStore> m_store;
    bool m_storeWrites = false;
    QVector<HistoryInstrument> m_instruments;
    bool m_stale = true;
    bool m_offerPending = false;
    bool m_offerDeclined = false;
    std::optional<ArchiveSyncPlan> m_sync;
    InstrumentSeen m_syncSeen;

    std::optional<ServerAddress> m_serverAddress;
    ServerHistoryWorker *m_worker = nullptr; // null where this build has no PostgreSQL driver
    QTimer *m_retry;
    StoredSettings *m_settings = nullptr;
    qint64 m_waiting = -1;
    QString m_pushNote; // why the last push failed
    QString m_readNote; // why the server's history is not shown (the local one is)
    quint64 m_readTicket = 0;
    bool m_showsServer = false;
};

} // namespace tamers2
