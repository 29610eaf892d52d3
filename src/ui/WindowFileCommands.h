// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "model/FileFailure.h"
#include "model/Page.h"
#include "model/PageEdits.h"

#include "ui/WindowMessages.h"

#include <functional>
#include <memory>
#include <vector>

namespace tamers2 {

class InstrumentSession;
class WindowPage;

// What the window's file commands get from it.
struct FileCommandsContext
{
    WindowMessages messages;
    // The window's document: the memory image, its snapshot files and where
    // each region came from.
    InstrumentSession *session = nullptr;
    // The window's pages, in the order it asks about their edits.
    const std::vector<std::unique_ptr<WindowPage>> *pages = nullptr;
    // The page on view.
    std::function<Page()> shownPage;
    // A page's file now fills its slice of the image and the page shows it
    // (`fileBytes`: the slice as the file holds it).
    std::function<void(WindowPage &page, const QByteArray &fileBytes)> pageFileOpened;
    // A snapshot file now fills the image.
    std::function<void(const QString &fileName)> snapshotOpened;
    // A page's edits were saved to a file: nothing of them is lost any more.
    std::function<void()> pageSaved;
};

// The window's file commands: a page's file opened and saved, a snapshot
// file opened and saved, and the question before edits would be lost. Each
// asks for the file name, tells how it ended and leaves the image untouched
// when a file is refused; the window then shows what changed.
class WindowFileCommands
{
public:
    explicit WindowFileCommands(FileCommandsContext context);

    // "Читать из файла" on `page`: its file into its slice of the image, or
    // (a page that imports records) a file's records added, counted as
    // instrument `number`. Nothing on a page without files.
    void openPage(WindowPage &page, quint16 number);
    // "Сохранить в файл" on `page`; true when the file was written.
    bool savePage(WindowPage &page);
    // "Открыть снимок…": a snapshot file, whose name must end in ".bin",
    // into the whole image. Nothing while a transfer runs.
    void openSnapshot();
    // "Сохранить снимок…": what the image holds of a snapshot; the name
    // proposed names instrument `number`.
    void saveSnapshot(int number);
    // True to go on: the edits `replacement` would throw away were saved or
    // let go by the operator; false when the operator cancelled or a save failed.
    bool keepEdits(PageReplacement replacement);

private:
    void reportFailure(const FileFailure &failure) const;

    FileCommandsContext m_context;
};

} // namespace tamers2
