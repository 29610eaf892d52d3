// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include "model/ImageComparison.h"
#include "model/Page.h"
#include "model/PageEdits.h"

#include "ui/WindowMessages.h"

#include <functional>
#include <memory>
#include <vector>

namespace tamers2 {

class InstrumentSession;
class WindowPage;

// What "Сравнить…" gets from the window.
struct ComparisonContext
{
    WindowMessages messages;
    // The window's document: its image and what the image holds.
    InstrumentSession *session = nullptr;
    const std::vector<std::unique_ptr<WindowPage>> *pages = nullptr;
    // The instrument's clock as the general page shows it; null when none is known.
    std::function<QDateTime()> deviceClock;
    // The window shows `page`'s tab.
    std::function<void(Page page)> showPage;
    // As WindowFileCommands::keepEdits.
    std::function<bool(PageReplacement replacement)> keepEdits;
};

// "Сравнить…": the window's document against a snapshot or page file, in a
// CompareDialog; a receipt or indicator page taken from the file becomes an
// edit of the window's page. The window's document is what the pages hold
// now: the image where it holds what was read, loaded or written, and the
// receipt and indicator pages as edited. The file is loaded into an image
// of its own session; the window's stays as it was.
class WindowComparison
{
public:
    explicit WindowComparison(ComparisonContext context);

    // The window's side; false when a page with edits could not be stored
    // (the page has said why).
    bool windowSide(ComparedSide &side) const;

    // Asks for the file, compares and shows the result. Nothing while a
    // transfer runs.
    void compare();

private:
    void take(Page page, const MemoryImage &other, const QString &fileName);

    ComparisonContext m_context;
};

} // namespace tamers2
