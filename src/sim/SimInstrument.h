// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include "model/MemoryImage.h"

#include <memory>
#include <vector>

namespace tamers2::sim {

class SimDevice;

// Faults the simulated instrument can play, to test how the program copes.
struct SimFaults
{
    bool mute = false;              // never answers anything
    bool wrongEcho = false;         // query replies echo another instrument number
    bool shortReply = false;        // every reply lacks its last byte
    int muteAfterSteps = -1;        // answers nothing at all once this many read/write steps are done (-1: never)
    bool wrongWriteEcho = false;    // write replies differ from the data sent (the byte is stored all the same)
    int replyDelayMs = 0;           // extra delay before every reply
    bool randomHighNibbles = false; // read replies carry random high nibbles
    int strayByteAfterStep = -1;    // the reply of read/write step K (counted from 1) is followed by one
                                    // extra byte, as line noise would add (-1: never)
    int dropReplyOfStep = -1;       // the reply to the K-th read/write request (counted from 1) is lost,
                                    // once; the step itself is done (-1: never)
    int badCell = -1;               // the cell at this address does not keep what is written: it confirms the
                                    // byte sent but holds it with its lowest bit flipped (-1: none)
};

struct SimOptions
{
    quint16 deviceNumber = 0;
    quint8 versionCode = 4;
    QDateTime clockStart; // the instrument clock at start; null: the computer's local time
    int lineBaud =
        0; // 0: reply at once; otherwise wait the line time of request and reply at this rate, 11 bits a character
    SimFaults faults;
};

// An instrument, or several on one line, on the master side of a pseudo-terminal: the program opens
// portName() like any serial port. Serves on a thread of its own from
// start() until stop() or destruction; every member is thread-safe.
class SimInstrument
{
public:
    explicit SimInstrument(const SimOptions &options = {});
    // Several instruments on the one pseudo-terminal, as SimDevice takes them.
    explicit SimInstrument(const std::vector<SimOptions> &instruments);
    ~SimInstrument();
    SimInstrument(const SimInstrument &) = delete;
    SimInstrument &operator=(const SimInstrument &) = delete;

    // Creates the pseudo-terminal and starts serving. False, with the reason in *error, when it cannot.
    bool start(QString *error = nullptr);
    void stop();
    // The path the program opens, such as /dev/pts/5; empty before start().
    QString portName() const;

    // The instrument behind the pseudo-terminal: its memory, options, clock
    // and counters. SimSerialPort reaches the same instrument without it.
    std::shared_ptr<SimDevice> device() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A realistic memory image for demonstrations: version text, receipt
// template, indicator settings and an archive of a few dozen measurements.
MemoryImage MakeDemoImage();

} // namespace tamers2::sim
