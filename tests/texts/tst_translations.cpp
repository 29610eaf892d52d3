// SPDX-License-Identifier: GPL-3.0-or-later
// The window's translations kept complete: every message of every
// translations/*.ts translated and keeping what its source's place markers
// and references hold, every text of the table in each, and the built .qm
// answering each text as the .ts has it.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include "texts/Texts.h"

#include <algorithm>

using namespace tamers2;

namespace {

// One message of a .ts file with the context it stands in. Context, source and disambiguation
// together identify a text, so one source may appear in several messages.
struct TsMessage
{
    QString context;
    QString source;
    QString disambiguation;
    QString translation;
    // Stays true when a message has no translation element at all, so the checks also test for an
    // empty translation.
    bool finished = true;
};

// Every message of a .ts file; an unreadable file or broken XML is said in `error`.
QList<TsMessage> ReadTs(const QString &path, QString *error)
{
    QFile file(path);
    // An unreadable file gives an empty list, broken XML the messages read before the break. On
    // success `error` is left as it was, so callers pass in an empty string.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<TsMessage> messages;
    QXmlStreamReader xml(&file);
    // Carried from a context's name element to the messages after it, until the next name.
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            TsMessage message;
            message.context = context;
            // Ends at the message's own end tag. That works because each branch consumes its child
            // element whole; a child left half read would end the loop early.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    message.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("comment")) {
                    message.disambiguation = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    // "unfinished", and "vanished" or "obsolete" for a text no longer in the sources.
                    message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                    // The type attribute had to be taken first, since readElementText() moves on
                    // to the end tag. It also raises an XML error on nested elements, so a
                    // translation with plural forms inside is reported through `error`.
                    message.translation = xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages << message;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// The place markers of a text, sorted and with repeats kept. A translation may therefore reorder
// them ("%2: %1" equals "%1 (%2)") but not use one twice: "%1 (%1)" gives two entries against one.
QStringList Markers(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d+|n)"));
    QStringList found;
    for (const auto &match : marker.globalMatch(text))
        found << match.captured();
    std::sort(found.begin(), found.end());
    return found;
}

// The white space at both ends of a text in a form that can be compared: " abc" gives "[ ][]" and
// "abc " gives "[][ ]", so a space moved from one end to the other still shows.
QString Edges(const QString &text)
{
    // The middle is lazy, so the last group gets all the trailing white space; the dot must match
    // line breaks for texts of several lines.
    static const QRegularExpression edges(QStringLiteral("^(\\s*).*?(\\s*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto match = edges.match(text);
    return QLatin1Char('[') + match.captured(1) + QStringLiteral("][") + match.captured(2) + QLatin1Char(']');
}

// What is wrong with the messages, one line each: a message not translated,
// a place marker (%1, %n) lost or added, the spaces a text is joined by at
// its ends or its line breaks changed, or a reference to another text of
// the table («Найти прибор», <Конец чека>) that does not use that text's
// translation.
QStringList Problems(const QList<TsMessage> &messages)
{
    // Filled in a pass of its own, because a text may refer to one that comes later in the file.
    // Messages with a disambiguation stay out: a reference holds the bare source and could not
    // tell them apart.
    QHash<QString, QString> translated;
    for (const TsMessage &message : messages) {
        if (message.finished && message.disambiguation.isEmpty())
            translated.insert(message.source, message.translation);
    }
    // The first group leaves the quotes out, as the named text is stored without them; the second
    // keeps the angle brackets, which belong to the text itself.
    static const QRegularExpression reference(QStringLiteral("«([^»]+)»|(<[^<>]+>)"));
    QStringList problems;
    for (const TsMessage &message : messages) {
        const QString name = QStringLiteral("\"%1\"").arg(message.source);
        if (!message.finished || message.translation.isEmpty()) {
            problems << name + QStringLiteral(": not translated");
            // The comparisons below would add more lines for the same fault.
            continue;
        }
        if (Markers(message.source) != Markers(message.translation))
            problems << name
                            + QStringLiteral(": place markers %1 became %2")
                                  .arg(Markers(message.source).join(QLatin1Char(' ')),
                                       Markers(message.translation).join(QLatin1Char(' ')));
        if (Edges(message.source) != Edges(message.translation))
            problems << name + QStringLiteral(": the spaces at its ends differ");
        // Counts breaks anywhere in the text. One lost at an end is reported by the check above as
        // well.
        if (message.source.count(QLatin1Char('\n')) != message.translation.count(QLatin1Char('\n')))
            problems << name + QStringLiteral(": the line breaks differ");
        for (const auto &match : reference.globalMatch(message.source)) {
            const bool quoted = match.hasCaptured(1);
            const QString named = quoted ? match.captured(1) : match.captured(2);
            // Quoted words that are no known text are ordinary quotation, and a text that is its
            // own reference has nothing to agree with.
            if (!translated.contains(named) || named == message.source)
                continue;
            // With "Выбрать" translated as "Choose", a source holding «Выбрать» needs «Choose» in
            // its translation, so "Press «Pick»" is a problem. A bracketed mark is expected just
            // as its own translation has it.
            const QString expected =
                quoted ? QStringLiteral("«%1»").arg(translated.value(named)) : translated.value(named);
            if (!message.translation.contains(expected))
                problems
                    << name + QStringLiteral(": names %1 but not its translation %2").arg(match.captured(), expected);
        }
    }
    return problems;
}

// The table's texts that have no finished message of their own.
QStringList MissingTableTexts(const QList<TsMessage> &messages)
{
    QStringList missing;
    // Relies on the ids running from 0 without gaps, with Count after the last one.
    for (int i = 0; i < int(TextId::Count); ++i) {
        const auto id = TextId(i);
        const char *disambiguation = TextDisambiguation(id);
        // All three keys must agree, as in the lookup by QTranslator. A null disambiguation is
        // compared as an empty string, which is what a message without a comment element has.
        const bool found = std::any_of(messages.cbegin(), messages.cend(), [&](const TsMessage &message) {
            return message.finished && !message.translation.isEmpty() && message.context == QLatin1String(kTextContext)
                   && message.source == SourceText(id)
                   && message.disambiguation == QString::fromUtf8(disambiguation ? disambiguation : "");
        });
        if (!found)
            missing << QStringLiteral("\"%1\"").arg(SourceText(id));
    }
    return missing;
}

QStringList TsFiles()
{
    // These are bare names; callers put the folder in front.
    return QDir(QStringLiteral(TAMERS2_TS_DIR)).entryList({QStringLiteral("tamers2_*.ts")}, QDir::Files);
}

QString MessageXml(const char *source, const char *translation)
{
    // The source is escaped here, but the translation comes with its own element and must have its
    // text escaped already. Passing both to one arg() call replaces them in a single pass, so a %1
    // inside the source survives.
    return QStringLiteral("<message><source>%1</source>%2</message>")
        .arg(QString::fromUtf8(source).toHtmlEscaped(), QString::fromUtf8(translation));
}

} // namespace

class TstTranslations : public QObject
{
    Q_OBJECT

private slots:
    void repositoryTranslationsAreComplete_data()
    {
        QTest::addColumn<QString>("file");
        // A wrong or empty folder fails here instead of leaving nothing to check.
        QVERIFY(!TsFiles().isEmpty());
        for (const QString &file : TsFiles())
            QTest::newRow(qPrintable(file)) << QDir(QStringLiteral(TAMERS2_TS_DIR)).filePath(file);
    }
    void repositoryTranslationsAreComplete()
    {
        QFETCH(QString, file);
        QString error;
        const QList<TsMessage> messages = ReadTs(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Both lists are joined so that one run shows all there is to translate. An unfinished
        // text of the table appears twice, once from each check.
        const QStringList problems = Problems(messages) + MissingTableTexts(messages);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))
                                                + QStringLiteral("\n(cmake --build build/test --target "
                                                                 "update_translations, then translate)")));
    }

    // The check itself, on one message of each fault.
    void faultsAreFound_data()
    {
        // The second column is a piece of the expected line, enough to tell which check spoke.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unfinished") << MessageXml("Журнал", "<translation type=\"unfinished\">Log</translation>")
                                    << "not translated";
        QTest::newRow("empty") << MessageXml("Журнал", "<translation></translation>") << "not translated";
        // Here `finished` keeps its default of true, so it is the empty translation that gives the
        // fault away.
        QTest::newRow("no translation at all") << MessageXml("Журнал", "") << "not translated";
        QTest::newRow("a marker lost") << MessageXml("Прибор № %1 (%2)", "<translation>Instrument %1</translation>")
                                       << "place markers %1 %2 became %1";
        QTest::newRow("a marker repeated")
            << MessageXml("Файл %1", "<translation>File %1 (%1)</translation>") << "place markers %1 became %1 %1";
        // The source's edges are "[ ][]" and the translation's "[][]".
        QTest::newRow("the joining space lost")
            << MessageXml(" не существует в этой версии прибора", "<translation>does not exist</translation>")
            << "spaces at its ends";
        QTest::newRow("a line break lost")
            << MessageXml("Ошибка\nфайла", "<translation>File error</translation>") << "line breaks";
        QTest::newRow("a button named otherwise")
            << MessageXml("Выберите кнопкой «Выбрать»", "<translation>Press «Pick»</translation>")
            << "names «Выбрать» but not its translation «Choose»";
        QTest::newRow("the end mark named otherwise")
            << MessageXml("Нет метки <Конец чека>", "<translation>No mark &lt;End&gt;</translation>")
            << "names <Конец чека> but not its translation <End of receipt>";
    }
    void faultsAreFound()
    {
        QFETCH(QString, message);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tamers2_xx.ts"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first two messages are correct and give the references in the rows something to
        // resolve to. The single arg() call leaves the place markers within the tested message
        // alone.
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TS version=\"2.1\" language=\"xx\">"
                                  "<context><name>tamers2</name>%1%2%3</context></TS>")
                       .arg(MessageXml("Выбрать", "<translation>Choose</translation>"),
                            MessageXml("<Конец чека>", "<translation>&lt;End of receipt&gt;</translation>"), message)
                       .toUtf8());
        file.close();
        QString error;
        const QStringList problems = Problems(ReadTs(path, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Exactly one line: the two correct messages raise nothing, and the faulty one trips no
        // second check.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.constFirst().contains(problem), qPrintable(problems.constFirst()));
    }

    void tableTextMissingFromTheFileIsFound()
    {
        QString error;
        QList<TsMessage> messages = ReadTs(QDir(QStringLiteral(TAMERS2_TS_DIR)).filePath(TsFiles().value(0)), &error);
        // Taken first so that a text the file already lacks does not count as the effect of the
        // removal.
        const QStringList missingBefore = MissingTableTexts(messages);
        // Removes by source alone, so messages with this source go whatever their context or
        // disambiguation.
        messages.removeIf([](const TsMessage &message) { return message.source == SourceText(TextId::LogButton); });
        QCOMPARE(MissingTableTexts(messages), missingBefore + QStringList{QStringLiteral("\"Журнал\"")});
    }

#ifdef TAMERS2_QM_DIR
    // The .qm the window loads answers every text as its .ts says: made from
    // the .ts as it stands, and looked up by the table's context and
    // disambiguation.
    void builtTranslationsAnswerEveryText_data() { repositoryTranslationsAreComplete_data(); }
    void builtTranslationsAnswerEveryText()
    {
        QFETCH(QString, file);
        QTranslator built;
        // The .qm has the base name of its .ts, tamers2_xx.ts giving tamers2_xx; load() adds the
        // suffix.
        QVERIFY(built.load(QFileInfo(file).completeBaseName(), QStringLiteral(TAMERS2_QM_DIR)));
        QString error;
        const QList<TsMessage> messages = ReadTs(file, &error);
        for (int i = 0; i < int(TextId::Count); ++i) {
            const auto id = TextId(i);
            const QString source = SourceText(id);
            const auto inTs = std::find_if(messages.cbegin(), messages.cend(), [&](const TsMessage &message) {
                const char *disambiguation = TextDisambiguation(id);
                return message.source == source
                       && message.disambiguation == QString::fromUtf8(disambiguation ? disambiguation : "");
            });
            // Must come before the comparison, which dereferences the iterator.
            QVERIFY2(inTs != messages.cend(), qPrintable(source));
            // Looked up by the UTF-8 bytes of the source. A text the .qm lacks comes back as a
            // null string and so differs from any translation that is not empty.
            QCOMPARE(built.translate(kTextContext, source.toUtf8().constData(), TextDisambiguation(id)),
                     inTs->translation);
        }
    }
#endif
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
