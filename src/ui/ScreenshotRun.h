// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

class TForm1;

// Fills every page of the window from the instrument on its selected port
// (a full snapshot), then saves a picture of the window with each page shown
// as DIR/main.png, print.png, extind.png, lastmeas.png and history.png, and pictures of
// the receipt preview and of the measurement chart as DIR/preview.png and
// chart.png.
class ScreenshotRun
{
public:
    ScreenshotRun(TForm1 &form, const QString &directory)
        : m_form(form)
        , m_directory(directory)
    {
    }

    // 0 when every picture was saved; otherwise says on stderr what failed.
    int exec();

private:
    bool takeSnapshot();
    bool savePage(const char *pageName, const QString &fileName);
    bool savePart(const char *pageName, const char *partName, const QString &fileName);
    bool saveChart();

    TForm1 &m_form;
    QString m_directory;
};

} // namespace tamers2
