// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/PostgresArray.h"

#include <cmath>

namespace tamers2 {

// Builds a PostgreSQL array's text element by element: each value added gets its separating comma
// from next() and is appended, and text() puts the braces around the whole, so an object with
// nothing added gives {}.
void PostgresArray::next()
{
    if (!m_text.isEmpty())
        m_text += ',';
}

void PostgresArray::add(qint64 value)
{
    next();
    m_text += QByteArray::number(value);
}

void PostgresArray::add(const std::optional<qint64> &value)
{
    // Handed on before next() is called, because the qint64 overload puts the comma itself;
    // otherwise there would be two.
    if (value)
        return add(*value);
    next();
    m_text += "NULL";
}

void PostgresArray::add(const std::optional<double> &value)
{
    next();
    if (!value)
        m_text += "NULL";
    else if (std::isnan(*value))
        m_text += "NaN";
    else if (std::isinf(*value))
        m_text += *value > 0 ? "Infinity" : "-Infinity";
    else
        m_text += QByteArray::number(*value, 'g', 17); // every bit of the double
}

void PostgresArray::add(const QByteArray &bytes)
{
    // "\\x0102" in the array's quotes: bytea's hex input \x0102.
    next();
    m_text += "\"\\\\x";
    m_text += bytes.toHex();
    m_text += '"';
}

QString PostgresArray::text() const { return QLatin1Char('{') + QString::fromLatin1(m_text) + QLatin1Char('}'); }

} // namespace tamers2
