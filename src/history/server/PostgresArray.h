// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tamers2 {

// The text of a PostgreSQL array, bound as one parameter and cast on the
// server (unnest(?::bigint[], ...)): a batch of thousands of rows goes as a
// few values read by the server's array input, not as a statement with a
// parameter for every value that the server parses and plans anew.
class PostgresArray
{
public:
    void add(qint64 value);
    void add(const std::optional<qint64> &value); // nothing: NULL
    void add(const std::optional<double> &value); // nothing: NULL
    void add(const QByteArray &bytes);            // for bytea[]: hex
    QString text() const;

private:
    void next();
    QByteArray m_text;
};

} // namespace tamers2
