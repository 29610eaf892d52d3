// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a PDF's pages as poppler's pdftotext lays it out (-layout),
// one string a page; a failure's message as the only page when it fails.
inline QStringList PdfPages(const QString &file)
{
    QStringList pages;
    for (int page = 1;; ++page) {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                      QString::number(page), file, QStringLiteral("-")});
        if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit)
            return {QStringLiteral("pdftotext failed (scripts/install-deps installs poppler-utils)")};
        if (reader.exitCode() != 0)
            return page == 1 ? QStringList{QString::fromUtf8(reader.readAllStandardError())} : pages;
        pages << QString::fromUtf8(reader.readAllStandardOutput());
    }
}

// All its pages' text.
inline QString PdfText(const QString &file) { return PdfPages(file).join(QLatin1Char('\n')); }
