// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "FormFixture.h"
#include "ScratchFolder.h"

// The window as after a completed snapshot of the whole image, as the link
// reports it: TEEP holds the image and knows that all of it was read
// (through a snapshot file, the one way in from outside a transfer).
inline void completeSnapshot(FormFixture &f, const tamers2::MemoryImage &image)
{
    ScratchFolder folder;
    QVERIFY(tamers2::SaveSnapshotFile(image, folder.path("read.bin"), tamers2::kImageSize));
    QVERIFY(f.form->EEP1.LoadFromFile(folder.path("read.bin")));
    f.form->EEP1.Memory = image;
    f.form->EEP1.setTag(tamers2::TransferKind::Snapshot());
    emit f.form->EEP1.OnCompleteReadWrite(&f.form->EEP1, false);
}
