// What the X server shows of the main window, read back from the screen, against what the window
// painted: the user sees the screen, not the buffer.
#pragma once

#include "shell/form/main_form.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

// The screen holds these pixels where the window has them, colour for colour. Alpha is left out:
// how a translucent window reads back depends on the screen's depth.
inline bool ScreenShows(TMainForm& m, const QImage& expected)
{
    if (expected.isNull() || !m.isVisible())
        return false;
    const QImage shown = m.screen()->grabWindow(m.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = expected.rect().intersected(shown.rect());
    if (area.isEmpty())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((expected.pixel(x, y) & RGB_MASK) != (shown.pixel(x, y) & RGB_MASK))
                return false;
    return true;
}
