// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowComparison.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "texts/Texts.h"

#include "model/EncodeResult.h"
#include "model/PageSpecs.h"

#include "link/TEEP.h"

#include "ui/CompareDialog.h"
#include "ui/OperatorDialogs.h"
#include "ui/pages/WindowPage.h"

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

void WindowComparison::holds(const AddressRange &range)
{
    m_held.push_back(range);
    // Kept merged: reads of the same page repeat its range.
    m_held = SharedRanges(m_held, m_held);
}

void WindowComparison::holdsFirst(int length)
{
    if (length > 0)
        holds({0, quint16(qMin(length, kImageSize) - 1)});
}

void WindowComparison::holdsOnlyFirst(int length)
{
    m_held.clear();
    holdsFirst(length);
}

bool WindowComparison::windowSide(ComparedSide &side) const
{
    side.image = m_context.eep->Memory;
    side.held = m_held;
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
    if (m_context.eep->Busy())
        return;
    const WindowMessages &messages = m_context.messages;
    const QString name = messages.dialogs().openFileName(messages.window(), ComparedFiles());
    if (name.isEmpty())
        return;
    ComparedSide other;
    FileFailure failure;
    if (!LoadComparedFile(name, other, &failure)) {
        messages.report(FileFailureMessage(failure));
        return;
    }
    ComparedSide mine;
    if (!windowSide(mine))
        return;
    const ImageComparison comparison = CompareImages(mine, other);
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
        take(*page, other, shown);
}

void WindowComparison::take(Page page, const ComparedSide &other, const QString &fileName)
{
    // As a file load: the page is shown, and edits it holds are saved or let go first.
    m_context.showPage(page);
    if (!m_context.keepEdits(PageReplacement::LoadPageFile))
        return;
    for (const auto &shown : *m_context.pages) {
        if (shown->page() == page)
            shown->adopt(other.image);
    }
    m_context.messages.say(Text(TextId::CompareTakenStatus).arg(Text(SpecOf(page).tabCaption), fileName));
}

} // namespace tamers2
