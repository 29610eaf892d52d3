// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/WindowPages.h"

#include "model/PageSpecs.h"

#include "ui/pages/GeneralPage.h"
#include "ui/pages/HistoryPage.h"
#include "ui/pages/IndicatorPage.h"
#include "ui/pages/MeasurementsPage.h"
#include "ui/pages/PrintPage.h"

namespace tamers2 {

// Builds the window's pages by walking PageSpecs, so the returned list has the order of those
// rows. The receipt page is made before the loop, because the page for the newest measurement gets
// a callback into it and its row may come first.
std::vector<std::unique_ptr<WindowPage>> MakeWindowPages(const PageContext &context)
{
    auto print = std::make_unique<PrintPage>(context);
    PrintPage *receipt = print.get();
    std::vector<std::unique_ptr<WindowPage>> pages;
    for (const PageSpec &spec : PageSpecs()) {
        switch (spec.page) {
        case Page::Main:
            pages.push_back(std::make_unique<GeneralPage>(context));
            break;
        case Page::Print:
            // The move passes ownership to the list but leaves the object at its address, so
            // `receipt` still points to it. PageSpecs must hold one Print row: a second would add
            // a null pointer.
            pages.push_back(std::move(print));
            break;
        case Page::ExtInd:
            pages.push_back(std::make_unique<IndicatorPage>(context));
            break;
        case Page::LastMeas:
            // The receipt preview prints the newest measurement.
            pages.push_back(std::make_unique<MeasurementsPage>(
                context, [receipt](const ReceiptValues &values) { receipt->setPreviewValues(values); }));
            break;
        case Page::History:
            pages.push_back(std::make_unique<HistoryPage>(context));
            break;
        }
    }
    return pages;
}

} // namespace tamers2
