#include "CodePages.h"

#include <QHash>
#include <QTextCodec>

#include <array>

namespace tamers2 {

namespace {

constexpr char16_t kUndefined = 0xFFFD;

// One single-byte code page as a pair of tables. The upper half comes from
// Qt's codec; the lower half is plain ASCII, because Qt's IBM866 codec swaps
// 0x1A, 0x1C and 0x7F for DOS picture characters, which is not what the
// instrument's printer or any iconv-based tool understands.
class SingleByteCodePage
{
public:
    SingleByteCodePage(const char *codecName, std::initializer_list<int> undefinedBytes)
    {
        QTextCodec *codec = QTextCodec::codecForName(codecName);
        Q_ASSERT(codec);
        for (int b = 0; b < 256; ++b) {
            char16_t u = static_cast<char16_t>(b);
            if (b >= 0x80) {
                const QString s = codec->toUnicode(QByteArray(1, static_cast<char>(b)));
                u = s.size() == 1 ? static_cast<char16_t>(s.at(0).unicode()) : kUndefined;
            }
            m_toUnicode[static_cast<std::size_t>(b)] = u;
        }
        for (int b : undefinedBytes)
            m_toUnicode[static_cast<std::size_t>(b)] = kUndefined;
        for (int b = 0; b < 256; ++b) {
            const char16_t u = m_toUnicode[static_cast<std::size_t>(b)];
            if (u != kUndefined)
                m_fromUnicode.insert(u, static_cast<unsigned char>(b));
        }
    }

    QString decode(const QByteArray &bytes) const
    {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(m_toUnicode[static_cast<unsigned char>(bytes.at(i))]);
        return text;
    }

    QByteArray encode(const QString &text) const
    {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one '?' for the whole code point
            const auto it = m_fromUnicode.constFind(static_cast<char16_t>(c.unicode()));
            bytes.append(it == m_fromUnicode.constEnd() ? '?' : static_cast<char>(*it));
        }
        return bytes;
    }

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
    // Qt maps the undefined 0x98 to the C1 control U+0098; it is undefined.
    static const SingleByteCodePage page("windows-1251", {0x98});
    return page;
}

const SingleByteCodePage &oem()
{
    static const SingleByteCodePage page("IBM866", {});
    return page;
}

} // namespace

QByteArray ToAnsi(const QString &text) { return ansi().encode(text); }
QString FromAnsi(const QByteArray &bytes) { return ansi().decode(bytes); }
QByteArray ToOem(const QString &text) { return oem().encode(text); }
QString FromOem(const QByteArray &bytes) { return oem().decode(bytes); }
bool FitsOem(const QString &text) { return oem().canEncode(text); }

} // namespace tamers2
