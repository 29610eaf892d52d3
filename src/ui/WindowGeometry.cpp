// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tamers2 {

namespace {

// saveGeometry() writes a few dozen bytes.
constexpr int kGeometryLimit = 256;

bool withinScreens(const QRect &rect, const QRect &screens, const QSize &minimum)
{
    // The size must fit the joined screen area, but the position only has to overlap it: a window
    // hanging over an edge passes.
    return rect.isValid() && rect.width() <= screens.width() && rect.height() <= screens.height()
           && rect.width() >= minimum.width() && rect.height() >= minimum.height() && rect.intersects(screens);
}

} // namespace

bool RestoreWindowGeometry(QWidget &window, const QByteArray &geometry)
{
    // Kept because restoreGeometry() has already changed the window by the time its result is
    // checked.
    const QRect before = window.geometry();
    const Qt::WindowStates stateBefore = window.windowState();
    QRect screens;
    // Two 1920x1080 screens side by side count as one area of 3840x1080.
    for (const QScreen *screen : QGuiApplication::screens())
        screens |= screen->availableGeometry();
    if (!geometry.isEmpty() && geometry.size() <= kGeometryLimit && !screens.isEmpty()
        && window.restoreGeometry(geometry)) {
        // A maximized window can fit while the normal size it would return to does not, so both
        // are checked.
        const QSize minimum = window.minimumSize();
        if (withinScreens(window.geometry(), screens, minimum)
            && withinScreens(window.normalGeometry(), screens, minimum))
            return true;
    }
    window.setWindowState(stateBefore);
    window.setGeometry(before);
    window.resize(window.size().expandedTo(window.sizeHint()));
    return false;
}

void PlaceOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Room for a usual title bar and border.
    constexpr int kTitle = 40;
    constexpr int kBorder = 8;
    const QSize most(room.width() - 2 * kBorder, room.height() - kTitle - kBorder);
    window.resize(window.size().expandedTo(window.sizeHint()).boundedTo(most).expandedTo(window.minimumSize()));
    const int left = room.left() + std::max(0, (room.width() - window.width()) / 2);
    // Before the first show the frame is not known, and X11 window managers
    // put the client area itself where asked: the title bar goes above it.
    const int top = room.top() + kTitle + std::max(0, (room.height() - kTitle - kBorder - window.height()) / 2);
    window.move(left, top);
}

} // namespace tamers2
