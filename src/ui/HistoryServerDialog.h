// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "history/core/HistoryFailure.h"
#include "history/core/ServerAddress.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tamers2 {

class ServerHistoryWorker;

// "Сервер истории": where the lab's history server is (host, port, database,
// user, TLS mode), and where its password lives: the PostgreSQL password
// file, never the program's settings. A password typed here is written into
// that file ("Записать в файл паролей", WritePassword) and forgotten.
// "Проверить связь" opens the server's history on the worker's thread, the
// dialog staying live meanwhile, and says why it failed where it did (a
// silent server, a certificate, the password file); the result has a place
// of its own under the fields, so they stay where they are as it grows.
// "Без сервера" ends with no server (the history stays on this computer).
class HistoryServerDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryServerDialog(const std::optional<ServerAddress> &current, ServerHistoryWorker *worker,
                        QWidget *parent = nullptr);
    ~HistoryServerDialog() override;

    // After the dialog was accepted: the server to use, or nothing when the
    // operator chose "Без сервера".
    std::optional<ServerAddress> chosen() const;
    // The address as the fields hold it.
    ServerAddress typed() const;

private:
    void showChecked(const ServerAddress &address, HistoryFailure failure);
    void writePassword();
    void showResult(const QString &text);

    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QComboBox *m_tls;
    QLineEdit *m_password;
    QPushButton *m_writePassword;
    QPushButton *m_check;
    QLabel *m_checkResult;
    bool m_cleared = false;
};

} // namespace tamers2
