// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace tamers2 {

// Conversions between Unicode and the two single-byte code pages of the
// instrument world, one byte per character both ways:
//   "ANSI" = Windows-1251: operator texts, the exported table, the program
//            version text kept in the instrument;
//   "OEM"  = code page 866: receipt text inside the instrument.
//
// Bytes 0x00..0x7F are ASCII in both. Encoding: a character that the code
// page cannot hold becomes '?' (0x3F), one '?' per character (a character
// outside the Basic Multilingual Plane counts as one); nothing is dropped, so
// the byte count always equals the character count. Decoding: a byte the code
// page leaves undefined (0x98 in Windows-1251) becomes U+FFFD.

QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);

QByteArray ToOem(const QString &text);
QString FromOem(const QByteArray &bytes);

// True when every character of text has a byte of its own in code page 866,
// i.e. ToOem would put no '?' in its place.
bool FitsOem(const QString &text);

} // namespace tamers2
