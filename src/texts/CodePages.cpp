// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/CodePages.h"

#include <QHash>

#include <array>

namespace tamers2 {

namespace {

// Converts text through two tables that give the characters of bytes 0x80..0xFF.
// SingleByteCodePage expands a table into a 256-entry array for decoding and inverts that array
// into a hash for encoding, so the two directions cannot disagree. ansi() and oem() each hold one
// such object, built on first use and unchanged afterwards, and the public functions only forward
// to them. Conversion never reports a loss; FitsOem has to be asked beforehand. This constant
// marks a byte that has no character.
constexpr char16_t kUndefined = 0xFFFD;

using UpperHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of Windows-1251; 0x98 is left undefined by the code page.
constexpr UpperHalf kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88..8F
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98..9F
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0..A7
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8..AF
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0..B7
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8..BF
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0..C7
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8..CF
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0..D7
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8..DF
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0..E7
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8..EF
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0..F7
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8..FF
};

// Bytes 0x80..0xFF of code page 866. The lower half stays ASCII: the DOS
// picture characters some tables put at 0x1A, 0x1C and 0x7F are not what the
// instrument's printer or any iconv-based tool understands.
constexpr UpperHalf kCodePage866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 80..87
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 88..8F
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 90..97
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 98..9F
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // A0..A7
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // A8..AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0..B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8..BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0..C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8..CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0..D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8..DF
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // E0..E7
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // E8..EF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, // F0..F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0, // F8..FF
};

// One single-byte code page: ASCII below 0x80, the table above it.
class SingleByteCodePage
{
public:
    // Byte 0xC0 of Windows-1251 takes upper[0x40], which is 0x0410, and the second loop then maps
    // 0x0410 back to 0xC0. In code page 866 the same character is upper[0], so it maps to 0x80.
    explicit SingleByteCodePage(const UpperHalf &upper)
    {
        for (int b = 0; b < 256; ++b)
            m_toUnicode[std::size_t(b)] = b < 0x80 ? char16_t(b) : upper[std::size_t(b - 0x80)];
        for (int b = 0; b < 256; ++b) {
            const char16_t u = m_toUnicode[std::size_t(b)];
            // Leaving the marker out of the hash makes U+FFFD encode as '?' and not as byte 0x98.
            // An undefined byte therefore does not survive decoding and encoding again.
            if (u != kUndefined)
                m_fromUnicode.insert(u, static_cast<unsigned char>(b));
        }
    }

    QString decode(const QByteArray &bytes) const
    {
        QString text(bytes.size(), Qt::Uninitialized);
        // char may be signed: without the cast, byte 0xC0 would become a negative index.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(m_toUnicode[static_cast<unsigned char>(bytes.at(i))]);
        return text;
    }

    // Looks up one UTF-16 unit at a time. "A", U+1F600 and "B" make four units but three bytes,
    // "A?B", because the surrogate pair is taken together.
    QByteArray encode(const QString &text) const
    {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // c remains the high surrogate, which neither table holds, so the lookup below gives
            // the '?'. A surrogate without its partner gets a '?' of its own.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one '?' for the whole code point
            const auto it = m_fromUnicode.constFind(static_cast<char16_t>(c.unicode()));
            bytes.append(it == m_fromUnicode.constEnd() ? '?' : static_cast<char>(*it));
        }
        return bytes;
    }

    // Surrogate pairs need no special case, as neither half is in the hash. A real '?' in the text
    // passes, which comparing the encoded bytes with '?' could not tell apart. Empty text fits.
    bool canEncode(const QString &text) const
    {
        for (const QChar c : text) {
            if (!m_fromUnicode.contains(static_cast<char16_t>(c.unicode())))
                return false;
        }
        return true;
    }

private:
    std::array<char16_t, 256> m_toUnicode{};
    QHash<char16_t, unsigned char> m_fromUnicode;
};

const SingleByteCodePage &ansi()
{
    // A local static is built once, at the first call, even when several threads arrive together,
    // and is ready for callers that run during static initialisation.
    static const SingleByteCodePage page(kWindows1251);
    return page;
}

const SingleByteCodePage &oem()
{
    static const SingleByteCodePage page(kCodePage866);
    return page;
}

} // namespace

QByteArray ToAnsi(const QString &text) { return ansi().encode(text); }
QString FromAnsi(const QByteArray &bytes) { return ansi().decode(bytes); }
QByteArray ToOem(const QString &text) { return oem().encode(text); }
// Code page 866 defines all 256 bytes with distinct characters, so ToOem restores exactly the
// bytes decoded here.
QString FromOem(const QByteArray &bytes) { return oem().decode(bytes); }
bool FitsOem(const QString &text) { return oem().canEncode(text); }

} // namespace tamers2
