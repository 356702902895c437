/*
 * Maps the system colours to fixed RGB values and builds UiColour values tagged unset, system or
 * RGB. value() resolves the tag to a QColor on each call, and packed() turns that into the
 * 0x00BBGGRR integer that FromPacked reads back.
 */
#include "controls/ui_colour.h"

namespace controls {

QColor SystemColourValue(SystemColour c)
{
    switch (c) {
    case SystemColour::GradientActiveCaption: return QColor(185, 209, 234);
    case SystemColour::GradientInactiveCaption: return QColor(215, 228, 242);
    case SystemColour::CaptionText: return QColor(0, 0, 0);
    case SystemColour::Window: return QColor(255, 255, 255);
    case SystemColour::WindowText: return QColor(0, 0, 0);
    case SystemColour::BtnFace: return QColor(240, 240, 240);
    case SystemColour::Highlight: return QColor(0, 120, 215);
    }
    return QColor(0, 0, 0);
}

UiColour UiColour::System(SystemColour c)
{
    UiColour u;
    u.kind_ = Kind::System;
    u.system_ = c;
    return u;
}

UiColour UiColour::Rgb(QColor c)
{
    UiColour u;
    u.kind_ = Kind::Rgb;
    u.rgb_ = qRgb(c.red(), c.green(), c.blue());
    return u;
}

UiColour UiColour::FromPacked(int packed)
{
    // Red sits in the low byte: packed 0x0000FF00 gives QColor(0, 255, 0), and 0x00FF0000 gives
    // pure blue.
    return Rgb(QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF));
}

QColor UiColour::value() const
{
    switch (kind_) {
    case Kind::System: return SystemColourValue(system_);
    case Kind::Rgb: return QColor(rgb_);
    case Kind::Unset: break;
    }
    return QColor(0, 0, 0);
}

int UiColour::packed() const
{
    const QColor c = value();
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace controls
