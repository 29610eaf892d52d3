// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include <map>

namespace tamers2 {

// The lab's settings (group names, quality limits) are kept as rows only
// ever added, so a server's login needs INSERT and SELECT alone. Of
// `settings`, oldest first, the newest of each key is the one in force,
// where `inForce` keeps it (a setting may take one away); by key.
template <typename Setting, typename KeyOf, typename InForce>
QVector<Setting> NewestInForce(const QVector<Setting> &settings, KeyOf keyOf, InForce inForce)
{
    std::map<int, Setting> newest;
    for (const Setting &one : settings)
        newest.insert_or_assign(keyOf(one), one);
    QVector<Setting> kept;
    for (const auto &[key, one] : newest) {
        if (inForce(one))
            kept << one;
    }
    return kept;
}

} // namespace tamers2
