// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowComparison.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "texts/Texts.h"

#include "model/EncodeResult.h"
#include "model/PageSpecs.h"

#include "ui/CompareDialog.h"
#include "ui/OperatorDialogs.h"
#include "ui/pages/WindowPage.h"

#include "app/InstrumentSession.h"

namespace tamers2 {

namespace {

FileFilter ComparedFiles()
{
    return {Text(TextId::CompareFilesFilter), QStringLiteral("*.bin *.prn *.ind"), QStringLiteral("bin"), {}};
}

// The pages that differ, as the dialog names them.
QString DifferingPages(const ImageComparison &comparison)
{
    QStringList pages;
    const auto add = [&pages](bool differs, TextId name) {
        if (differs)
            pages << Text(name);
    };
    add(comparison.versionText.differs(), TextId::CompareVersionText);
    add(comparison.clock.differs(), TextId::CompareClock);
    add(comparison.receipt.differs(), TextId::CompareReceipt);
    add(comparison.indicators.differs(), TextId::CompareIndicators);
    add(comparison.archive.differs(), TextId::CompareArchive);
    add(comparison.memory.differs(), TextId::CompareMemory);
    return pages.join(QStringLiteral(", "));
}

} // namespace

WindowComparison::WindowComparison(ComparisonContext context)
    : m_context(std::move(context))
{
}

bool WindowComparison::windowSide(ComparedSide &side) const
{
    side = m_context.session->comparedSide();
    // A page the operator edited holds what it shows, not what the image
    // last took; one left as it was keeps the bytes as read or loaded.
    for (const auto &page : *m_context.pages) {
        const PageFile *file = PageFileOf(page->page());
        if (!page->isDirty() || !file || !file->imageSlice)
            continue;
        if (!page->store(side.image, kVersionRefusingNothing))
            return false;
        side.held.push_back(file->range);
    }
    side.clock.reset();
    if (const QDateTime clock = m_context.deviceClock(); clock.isValid()) {
        side.clock = clock;
        side.readAt = QDateTime::currentDateTime();
    }
    return true;
}

void WindowComparison::compare()
{
    if (m_context.session->busy())
        return;
    const WindowMessages &messages = m_context.messages;
    const QString name = messages.dialogs().openFileName(messages.window(), ComparedFiles());
    if (name.isEmpty())
        return;
    // The file is a document of its own: opening it changes nothing the pages show.
    InstrumentSession file;
    FileFailure failure;
    if (!file.openForComparison(name, &failure)) {
        messages.report(FileFailureMessage(failure));
        return;
    }
    ComparedSide mine;
    if (!windowSide(mine))
        return;
    const ImageComparison comparison = CompareImages(mine, file.comparedSide());
    const QString shown = QDir::toNativeSeparators(name);
    if (!comparison.comparedAnything) {
        messages.report(Text(TextId::CompareNothingInCommon).arg(shown));
        return;
    }
    messages.say(comparison.agree() ? Text(TextId::CompareAgreeStatus).arg(shown)
                                    : Text(TextId::CompareDifferStatus).arg(shown, DifferingPages(comparison)));
    CompareDialog dialog(comparison, QFileInfo(name).fileName(), messages.window());
    dialog.exec();
    if (const std::optional<Page> page = dialog.takenPage())
        take(*page, file.image(), shown);
}

void WindowComparison::take(Page page, const MemoryImage &other, const QString &fileName)
{
    // As a file load: the page is shown, and edits it holds are saved or let go first.
    m_context.showPage(page);
    if (!m_context.keepEdits(PageReplacement::LoadPageFile))
        return;
    for (const auto &shown : *m_context.pages) {
        if (shown->page() == page)
            shown->adopt(other);
    }
    m_context.messages.say(Text(TextId::CompareTakenStatus).arg(Text(SpecOf(page).tabCaption), fileName));
}

} // namespace tamers2
