// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowFileCommands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"
#include "model/Pages.h"

#include "link/TEEP.h"

#include "ui/OperatorDialogs.h"
#include "ui/SnapshotName.h"
#include "ui/WindowLocale.h"
#include "ui/pages/WindowPage.h"

#include "app/InstrumentSession.h"

namespace tamers2 {

namespace {

// Moves pages and whole snapshots between files and the session's image, and guards unsaved edits
// before something replaces them. Opening goes from the edits check to the file dialog, the load,
// and then the session and window being told; a refused file stops it before those last steps.
// Saving a page also serves the edits check: keepEdits() calls savePage() and goes on only when
// that returns true, so its result must mean that the file was really written. An empty name from
// a dialog means cancelled and ends the command silently.
FileFilter Filter(TextId description, const char *suffix)
{
    const QString extension = QLatin1String(suffix);
    // The suffix "bin" gives the mask "*.bin" and the default suffix "bin"; the folder stays
    // empty, so the dialog picks its own.
    return {Text(description), QStringLiteral("*.") + extension, extension, {}};
}

FileFilter SnapshotFiles() { return Filter(TextId::BinaryFilesFilter, kSnapshotSuffix); }

// The file dialog's filter for a page's files.
FileFilter PageFilter(const PageFile &file)
{
    // A second suffix widens the mask, as in "*.bin *.prn", but the default suffix stays the first
    // one.
    FileFilter filter = Filter(file.filter, file.suffix);
    // The name's suffix chooses between the two.
    if (file.otherSuffix)
        filter.mask += QStringLiteral(" *.") + QLatin1String(file.otherSuffix);
    return filter;
}

} // namespace

WindowFileCommands::WindowFileCommands(FileCommandsContext context)
    : m_context(std::move(context))
{
}

void WindowFileCommands::reportFailure(const FileFailure &failure) const
{
    m_context.messages.report(FileFailureMessage(failure));
}

void WindowFileCommands::openPage(WindowPage &page, quint16 number)
{
    const PageFile *file = PageFileOf(page.page());
    // Pages that import records leave here, before the edits check and the file dialog: the page
    // runs its own import.
    if (file && file->importsRecords) {
        page.importRecords(number);
        return;
    }
    if (!file || !file->imageSlice)
        return; // the button is disabled there
    // Asked before the file dialog, so a Cancel here spares the operator from choosing a file in
    // vain.
    if (!keepEdits(PageReplacement::LoadPageFile))
        return;
    const WindowMessages &messages = m_context.messages;
    const QString name = messages.dialogs().openFileName(messages.window(), PageFilter(*file));
    if (name.isEmpty())
        return;
    MemoryImage &image = m_context.session->image();
    // A refused file changes neither the image nor the page.
    if (const FileFailure failure = LoadPageFile(image, page.page(), name); failure.failed()) {
        reportFailure(failure);
        return;
    }
    // The session learns where the range came from before the page shows it.
    m_context.session->pageFileLoaded(file->range, name);
    page.show(image);
    // The bytes are copied out of the image, so later changes to the image do not alter what the
    // window was given as the file's content.
    m_context.pageFileOpened(
        page, QByteArray(reinterpret_cast<const char *>(image.data()) + file->range.first, file->range.length()));
    messages.say(Text(TextId::FileOpenedStatus).arg(QDir::toNativeSeparators(name)));
}

bool WindowFileCommands::savePage(WindowPage &page)
{
    const PageFile *file = PageFileOf(page.page());
    if (!file)
        return false; // the button is disabled there
    const WindowMessages &messages = m_context.messages;
    // A file of titles alone would only look like an export.
    if (page.holdsNoRecords()) {
        messages.say(Text(TextId::NothingToSave));
        return false;
    }
    const QString name = messages.dialogs().saveFileName(messages.window(), PageFilter(*file), {});
    if (name.isEmpty())
        return false;
    FileFailure failure;
    if (file->imageSlice) {
        // Asked after the name is chosen but before the page is encoded, so a No leaves both image
        // and file as they were.
        if (!page.confirmStore(StoreFor::Save))
            return false;
        // The page is encoded by a callback that SavePageFile gives an image and a version code.
        // It turns the page's plain yes or no into the result type expected there.
        const PageSaveResult result = SavePageFile(m_context.session->image(), page.page(), name,
                                                   [&page](MemoryImage &image, quint8 versionCode) {
                                                       EncodeResult stored;
                                                       stored.ok = page.store(image, versionCode);
                                                       return stored;
                                                   });
        // A page that could not be stored ends the save with no message from here; a failure of
        // the file itself is reported further down.
        if (!result.stored)
            return false;
        // Told as soon as the page was stored, even when writing the file then failed.
        m_context.session->encoded(file->range);
        failure = result.failure;
    } else {
        page.saveText(name, &failure);
    }
    if (failure.failed()) {
        reportFailure(failure);
        return false;
    }
    messages.say(Text(TextId::FileSavedStatus).arg(QDir::toNativeSeparators(name)));
    // Reached only after a successful save, so a failed one does not mark the edits as kept.
    page.kept();
    m_context.pageSaved();
    return true;
}

void WindowFileCommands::openSnapshot()
{
    TEEP &eep = m_context.session->link();
    // A read running would replace what the file shows as soon as it completes.
    if (eep.Busy() || !keepEdits(PageReplacement::OpenSnapshot))
        return;
    const WindowMessages &messages = m_context.messages;
    const QString name = messages.dialogs().openFileName(messages.window(), SnapshotFiles());
    if (name.isEmpty())
        return;
    // The suffix is checked before loading, so a file of another kind never reaches the image.
    if (const FileFailure failure = SuffixFailure(name, QLatin1String(kSnapshotSuffix)); failure.failed()) {
        reportFailure(failure);
        return;
    }
    if (!eep.LoadFromFile(name)) {
        reportFailure(eep.LastFileFailure());
        return;
    }
    // The session is told before the window, and both only once the load succeeded.
    m_context.session->snapshotFileLoaded(name);
    m_context.snapshotOpened(name);
    messages.say(Text(TextId::SnapshotOpenedStatus)
                     .arg(QDir::toNativeSeparators(name), DateTimeWithSeconds(QFileInfo(name).lastModified()),
                          VersionText(eep.Memory)));
}

void WindowFileCommands::saveSnapshot(int number)
{
    const WindowMessages &messages = m_context.messages;
    // The proposed name is made from the instrument number and the present time; the operator may
    // change it in the dialog.
    const QString proposed = ProposedSnapshotName(number, QDateTime::currentDateTime());
    const QString name = messages.dialogs().saveFileName(messages.window(), SnapshotFiles(), proposed);
    if (name.isEmpty())
        return;
    TEEP &eep = m_context.session->link();
    if (!eep.SaveToFile(name))
        reportFailure(eep.LastFileFailure());
    else
        messages.say(Text(TextId::FileSavedStatus).arg(QDir::toNativeSeparators(name)));
}

bool WindowFileCommands::keepEdits(PageReplacement replacement)
{
    // The edited pages are gathered before any question, since saving one of them below may change
    // its state.
    std::vector<Page> dirty;
    for (const auto &page : *m_context.pages) {
        if (page->isDirty())
            dirty.push_back(page->page());
    }
    // One question for each page that would lose its edits. With two such pages, saving the first
    // and cancelling at the second returns false, and the first stays saved.
    for (const Page losing : PagesLosingEdits(replacement, m_context.shownPage(), dirty)) {
        // Only a page that writes keeps edits.
        const QString what = Text(SpecOf(losing).write->unsavedText);
        const WindowMessages &messages = m_context.messages;
        switch (messages.dialogs().askSaveChanges(messages.window(),
                                                  what + QLatin1Char('\n') + Text(TextId::SaveChangesQuestion))) {
        case SaveChoice::Save:
            for (const auto &page : *m_context.pages) {
                // A save that fails, or whose file dialog is cancelled, stops the whole command,
                // as going on would lose the edits the operator wanted kept.
                if (page->page() == losing && !savePage(*page))
                    return false;
            }
            break;
        case SaveChoice::Discard:
            // Nothing is cleared here: the edits stay on the page until the caller replaces them,
            // so a later Cancel still finds them.
            break;
        case SaveChoice::Cancel:
            return false;
        }
    }
    return true;
}

} // namespace tamers2
