// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTemporaryDir>
#include <QtGlobal>

// The program's data folder, and with it the backups, in a folder of the
// test's own while it lives (with Qt's test mode or without).
struct DataFolderIn : QTemporaryDir
{
    DataFolderIn()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
            m_old.append(qgetenv(name));
            qputenv(name, path().toLocal8Bit());
        }
    }
    ~DataFolderIn()
    {
        qputenv("HOME", m_old.at(0));
        qputenv("XDG_DATA_HOME", m_old.at(1));
    }
    QList<QByteArray> m_old;
};
