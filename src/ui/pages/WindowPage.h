// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/Page.h"
#include "model/TransferKind.h"

#include "link/LinkFailure.h"

#include <functional>
#include <optional>

class QWidget;

namespace tamers2 {

class OperatorDialogs;
class StatusLine;
class StoredSettings;

// What the page's controls are stored into the image for: the question
// asked first names the action.
enum class StoreFor { Write, Save };

// What a page of the window gets: the window, whose controls it finds by
// their form names, the dialogs it asks and warns through, and the status
// line for its hints.
struct PageContext
{
    QWidget *form = nullptr;
    OperatorDialogs *dialogs = nullptr;
    StatusLine *status = nullptr;
    // Called after the operator changed an editable page's controls.
    std::function<void()> edited;
};

// One tab of the window: its controls, shown from the memory image and
// stored back into it. The window runs the commands and the transfers; what
// a page moves and which files it keeps is its row in PageSpecs.
class WindowPage
{
public:
    virtual ~WindowPage() = default;

    virtual Page page() const = 0;
    // The tab that holds the page.
    virtual QWidget *tab() const = 0;

    // The controls from the image: after a read of the page, a file opened.
    virtual void show(const MemoryImage &image) = 0;
    // After a completed full snapshot or an opened snapshot file; `length`
    // bytes of the image came from the instrument or the file.
    virtual void showSnapshot(const MemoryImage &image, int /*length*/) { show(image); }
    // The controls into the image with a version code before a write or a
    // save. False when the encoder refused: the page has said why and moved
    // the focus to the control. A page that writes nothing stores nothing.
    virtual bool store(MemoryImage &, quint8 /*versionCode*/) { return true; }
    // Asked before storing; false when the operator declined.
    virtual bool confirmStore(StoreFor) { return true; }
    // A page whose file is no image slice saves its own text; false with the
    // reason in *failure.
    virtual bool saveText(const QString &fileName, FileFailure *failure)
    {
        failure->kind = FileFailureKind::WriteError;
        failure->writing = true;
        failure->fileName = fileName;
        return false;
    }
    // A page whose file command adds a file's records to what it keeps
    // (PageFile::importsRecords) asks for the file and takes it; `number` is
    // the instrument number the window names.
    virtual void importRecords(quint16 /*number*/) {}
    // True for a table that shows only its titles: its file holds no record.
    virtual bool holdsNoRecords() const { return false; }

    // A page may read only what it lacks of its range, in steps. The first
    // range to read of the read of `range` from instrument `number` on
    // `port`; nothing when the read goes no further (the page has said why).
    virtual std::optional<AddressRange> beginRead(const AddressRange &range, quint16 /*number*/,
                                                  const QString & /*port*/)
    {
        return range;
    }
    // True from such a read's first step to its end.
    virtual bool readsInSteps() const { return false; }
    // A step's bytes are in `image`: the next range to read, or nothing when
    // the read is complete.
    virtual std::optional<AddressRange> nextReadStep(const MemoryImage &) { return std::nullopt; }
    // The bytes the read has asked for so far.
    virtual int readStepBytes() const { return 0; }
    // The read failed (as `failure` says) or was stopped (Stopped).
    virtual void readStepsAborted(LinkFailure failure) { (void)failure; }

    // Every page hears of every transfer that ended without error, `range`
    // moved with instrument `number` on `port`: what it adds to the status
    // line after the transfer's own message, empty for nothing.
    virtual QString transferDone(const TransferKind &, const MemoryImage &, const AddressRange & /*range*/,
                                 quint16 /*number*/, const QString & /*port*/)
    {
        return {};
    }

    // The page's own remembered settings.
    virtual void restoreSettings(const StoredSettings &) {}
    virtual void storeSettings(StoredSettings &) const {}

    virtual void applyTexts() = 0;
    // Column widths again after the window or the page changed size.
    virtual void fitColumns() {}
    // While a transfer reads or writes what the page shows, its controls
    // take no edit: a read would overwrite it, a write would not carry it.
    virtual void setTransferRunning(bool /*overThisPage*/) {}

    // True when the controls differ from what was last read, loaded or
    // saved. Pages that keep no such state answer false.
    virtual bool isDirty() const { return false; }
    // True when the page holds something that can be written to the instrument.
    virtual bool holdsWritable() const { return false; }

    // The edit state of an editable page; the others keep none.
    // What the controls show now is nobody's: nothing to write, nothing lost.
    virtual void beginEdits() {}
    // The page now shows what came from the instrument, a snapshot or (with
    // its slice of the image as `fileBytes`) a file.
    virtual void taken(const QByteArray & /*fileBytes*/ = {}) {}
    // What the page shows was saved to a file or written to the instrument.
    virtual void kept() {}
    // The controls from another image as one edit of the operator's (a page
    // taken from a compared file): undone as any edit, and unsaved until kept.
    virtual void adopt(const MemoryImage &) {}
    // The bytes of the file the page shows unchanged; empty when it shows no
    // file or was changed since.
    virtual QByteArray unchangedFileBytes() const { return {}; }
};

} // namespace tamers2
