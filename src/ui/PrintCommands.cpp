// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PrintCommands.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "texts/Texts.h"

#include "model/FileFailure.h"

#include "ui/OperatorDialogs.h"

#include "print/ReportPages.h"

namespace tamers2 {

void PreviewAndPrint(QWidget *parent, const std::function<void(QPrinter &printer)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    // The slot holds `paint` by reference, which works because exec() below blocks until the
    // dialog closes. It can run more than once, as the preview asks for the pages anew when the
    // page setup changes, so `paint` must be repeatable.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                     [&paint](QPrinter *target) { paint(*target); });
    preview.exec();
}

void SavePdfAs(QWidget *parent, OperatorDialogs *dialogs, const QString &proposedName,
               const std::function<bool(const QString &file, FileFailure *failure)> &save)
{
    const QString file = dialogs->saveFileName(
        parent, FileFilter{Text(TextId::ReportPdfFilter), QStringLiteral("*.pdf"), QStringLiteral("pdf"), QString()},
        proposedName);
    if (file.isEmpty())
        return;
    FileFailure failure;
    // `failure` is read only after `save` returns false, so `save` must fill it before doing so.
    if (!save(file, &failure))
        dialogs->showError(parent, FileFailureMessage(failure));
}

QString FilterPeriodText(const HistoryFilter &filter)
{
    std::optional<QDate> last;
    // The bound is exclusive: a `to` of 1 May 00:00 less one second is 30 April 23:59:59, giving
    // 30 April as the last day. An unset bound stays empty.
    if (filter.to)
        last = filter.to->addSecs(-1).date();
    return ReportPeriodText(filter.from ? std::optional<QDate>(filter.from->date()) : std::nullopt, last);
}

} // namespace tamers2
