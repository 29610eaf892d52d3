// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowDeviceCommands.h"

#include <QTimer>

#include "texts/Texts.h"

#include "model/ByteMismatch.h"
#include "model/DeviceGates.h"
#include "model/PageSpecs.h"
#include "model/WriteConfirmation.h"

#include "link/TEEP.h"

#include "ui/NumberEdit.h"
#include "ui/OperatorDialogs.h"
#include "ui/PortComboBox.h"
#include "ui/TransferTexts.h"
#include "ui/pages/WindowPage.h"

#include "app/InstrumentSession.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

// Runs the operator's instrument commands: each passes the panel's number and port to the link,
// asks for the version code and lets the plan made from it decide whether to go on. Transfers are
// started on the session and end later, so a write that first needs a backup is split in two:
// write() parks the encoded bytes in m_pending and starts a read, and transferEnded() keeps what
// was read and starts the write. The link's memory image is shared by both halves, which is why
// the order of copying, encoding and saving matters.
WindowDeviceCommands::WindowDeviceCommands(DeviceCommandsContext context)
    : m_context(std::move(context))
{
}

bool WindowDeviceCommands::handOver()
{
    // An empty field is no instrument number: 0 would reach another instrument.
    if (!m_context.number->hasValue()) {
        m_context.messages.report(Text(TextId::DeviceNumberEmpty));
        m_context.number->setFocus();
        return false;
    }
    // No port at all would be reported as a port "" that is not found.
    if (m_context.port->currentText().isEmpty()) {
        m_context.messages.report(Text(TextId::NoPortChosen));
        m_context.port->setFocus();
        return false;
    }
    // Both fields are checked before either is handed over, so a refusal leaves the link with its
    // former number and port.
    m_context.session->link().setDeviceNumber(quint16(m_context.number->value()));
    m_context.session->link().setPort(m_context.port->currentText());
    return true;
}

void WindowDeviceCommands::reportNoAnswer()
{
    const TEEP &eep = m_context.session->link();
    // When the failure was already announced, a second box would tell the operator the same thing
    // again.
    if (!QueryFailureAnnounced(eep.LastFailure()))
        m_context.messages.report(FailureMessage(TextId::DeviceNoAnswer, eep.LastFailure(), PlaceOf(eep)));
}

quint8 WindowDeviceCommands::queryVersion()
{
    const quint8 versionCode = m_context.session->link().GetVersion();
    // 0 stands for no version; it is still returned, and the caller's plan decides what follows
    // from it.
    if (versionCode == 0)
        reportNoAnswer();
    return versionCode;
}

void WindowDeviceCommands::read(WindowPage &page)
{
    // The edits are settled first: when the operator cancels there, the link is neither set up nor
    // asked for anything.
    if (!m_context.keepEdits(PageReplacement::ReadPage) || !handOver())
        return;
    const ReadPlan plan = PlanRead(queryVersion(), page.page());
    // Done before the action is looked at, so the clock is cleared even when the plan refuses the
    // read.
    if (plan.clearClock)
        m_context.clearClock();
    if (plan.action == GateAction::VersionMessage)
        m_context.messages.showError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        m_context.refreshClock();
    // A page may take only what it lacks of the range (the history's read).
    const TEEP &eep = m_context.session->link();
    // When the page returns no range, no transfer is started.
    if (const auto first = page.beginRead(plan.range, eep.DeviceNumber(), eep.Port()))
        m_context.session->start(plan.kind, *first);
}

void WindowDeviceCommands::write(WindowPage &page)
{
    TEEP &eep = m_context.session->link();
    // Checked before anything else because this command encodes into the link's own image, which a
    // running transfer is using.
    if (eep.Busy() || !handOver())
        return;
    const quint8 versionCode = queryVersion();
    const WritePlan plan = PlanWrite(versionCode, page.page());
    if (plan.action == GateAction::VersionMessage)
        m_context.messages.showError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (!page.confirmStore(StoreFor::Write))
        return;
    const InstrumentPlace place{eep.DeviceNumber(), eep.Port()};
    // Asked before the page is stored into the image: this is what the instrument held, to be kept
    // as the backup, not what is about to be sent. No value means that it must be read first.
    const std::optional<QByteArray> held = m_context.session->instrumentHolds(place, plan.range);
    WriteConfirmation &confirmation = *m_context.writeConfirmation;
    if (confirmation.mustAsk()) {
        QString question = WriteQuestion(page.page(), place.device, place.port);
        if (!held)
            question += QLatin1Char(' ') + Text(TextId::BackupReadFirst).arg(RangeReadSeconds(plan.range));
        if (!m_context.messages.ask(question))
            return;
        // Recorded only after a Yes, so a refused question does not count as confirmed.
        confirmation.confirmed();
    }
    const QByteArray fileBytes = page.unchangedFileBytes();
    if (!page.store(eep.Memory, versionCode))
        return;
    m_context.session->encoded(plan.range);
    // A file shown unchanged is written as it stands or not at all.
    if (!fileBytes.isEmpty()) {
        // The comparison image starts as a copy of the encoded one and takes the file's bytes in
        // the range, so a difference found there is one between the file and the page's encoding.
        MemoryImage fromFile = eep.Memory;
        std::copy(fileBytes.begin(), fileBytes.end(), fromFile.begin() + plan.range.first);
        if (const auto differs = FirstMismatch(plan.range, fromFile, eep.Memory)) {
            m_context.messages.report(Text(TextId::WriteDiffersFromFile).arg(differs->address));
            return;
        }
    }
    if (held) {
        // The backup comes before the write: when it cannot be kept, nothing is sent.
        if (keepBackup(page.page(), versionCode, *held))
            m_context.session->start(plan.kind, plan.range);
        return;
    }
    // The read lands in the image: the bytes to send wait beside it.
    m_pending = PendingWrite{
        page.page(), versionCode, plan,
        QByteArray(reinterpret_cast<const char *>(eep.Memory.data()) + plan.range.first, plan.range.length())};
    // The pending write is set before this start, because transferEnded() recognises the backup
    // read by finding it.
    m_context.session->start(TransferKind::BackupReadOf(page.page()), plan.range);
}

// Works on a copy of the session's image, so preparing a job changes neither the image nor what
// the session knows of it.
std::optional<MemoryImage> WindowDeviceCommands::pageToWrite(WindowPage &page) const
{
    if (!page.holdsWritable() || !page.confirmStore(StoreFor::Write))
        return std::nullopt;
    MemoryImage image = m_context.session->image();
    const QByteArray fileBytes = page.unchangedFileBytes();
    if (!fileBytes.isEmpty()) {
        // The file's bytes go in at the start of the page's write range: with a start of 256 and
        // 64 bytes, they fill image bytes 256 to 319.
        std::copy(fileBytes.begin(), fileBytes.end(), image.begin() + SpecOf(page.page()).write->range.first);
        return image;
    }
    // Each instrument's version code is checked by the job: here nothing is refused yet.
    if (!page.store(image, kVersionRefusingNothing))
        return std::nullopt;
    return image;
}

bool WindowDeviceCommands::keepBackup(Page page, quint8 versionCode, const QByteArray &held)
{
    const TEEP &eep = m_context.session->link();
    FileFailure failure;
    // The number and port are read from the link, so they must still be those of the instrument
    // that `held` came from.
    const auto backup = m_backups.save({eep.DeviceNumber(), eep.Port()}, versionCode, page, held,
                                       QDateTime::currentDateTime(), &failure);
    if (!backup) {
        m_context.messages.report(Text(TextId::BackupNotKept) + QLatin1Char('\n') + FileFailureDetail(failure));
        return false;
    }
    return true;
}

bool WindowDeviceCommands::transferEnded(const TransferKind &kind, const AddressRange &range, bool error)
{
    // Both conditions are needed: an ordinary transfer leaves the pending write alone, and a
    // backup read with no write waiting is reported as usual.
    if (!kind.backupRead || !m_pending)
        return false;
    TEEP &eep = m_context.session->link();
    // Emptied before the error check, so a failed backup read cannot leave an old write waiting
    // for a later one.
    const PendingWrite pending = *std::exchange(m_pending, std::nullopt);
    // A failed or stopped read is told as any read; nothing is written.
    if (error)
        return false;
    // Copies what the read brought before the next step puts the bytes to send over the same
    // range.
    const QByteArray held(reinterpret_cast<const char *>(eep.Memory.data()) + range.first, range.length());
    std::copy(pending.bytes.begin(), pending.bytes.end(), eep.Memory.begin() + range.first);
    m_context.session->encoded(range);
    // Still true when the backup could not be kept: keepBackup has shown its box, the write is
    // dropped, and the window has no more to report.
    if (!keepBackup(pending.page, pending.versionCode, held))
        return true;
    // TEEP is busy until the completion handler returns: the write after it.
    QTimer::singleShot(0, m_context.messages.window(),
                       [this, plan = pending.plan] { m_context.session->start(plan.kind, plan.range); });
    return true;
}

void WindowDeviceCommands::takeSnapshot()
{
    if (!m_context.keepEdits(PageReplacement::FullSnapshot) || !handOver())
        return;
    m_context.session->link().setTag(TransferKind::Snapshot());
    const ReadPlan plan = PlanSnapshot(queryVersion());
    // Any other action ends the command without a box here, unlike a page read or write, which
    // tells of an unsupported version.
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        m_context.refreshClock();
    m_context.session->start(plan.kind, plan.range);
}

void WindowDeviceCommands::setTime()
{
    TEEP &eep = m_context.session->link();
    if (eep.Busy() || !handOver())
        return;
    const SetTimePlan plan = PlanSetTime(queryVersion());
    if (plan.action == GateAction::VersionMessage)
        m_context.messages.showError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    // A failed set ends here, before the status line or the clock could suggest that the time was
    // changed.
    if (!eep.SetDeviceTime()) {
        reportNoAnswer();
        return;
    }
    const WindowMessages &messages = m_context.messages;
    messages.say(Text(TextId::TimeSetStatus).arg(QString::number(eep.DeviceNumber()), eep.Port()));
    if (plan.confirmWithMessage)
        messages.dialogs().showInformation(messages.window(), Text(TextId::WindowCaption),
                                           Text(TextId::TimeAndDateSet));
    // Comes after the set, so the clock read again is the new one.
    if (plan.refreshClock)
        m_context.refreshClock();
}

} // namespace tamers2
