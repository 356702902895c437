#pragma once
// A control's colour as the window framework keeps it: either a reference to a system colour (which
// follows the desktop's colours) or a plain RGB value. Two colours are equal only when they are stored
// alike, so a reference never equals the RGB value it resolves to.
#include <QColor>

#include <cstdint>

namespace controls {

// The system colours the player names, with fixed stand-ins for the desktop's (their usual light-theme
// values).
enum class SystemColour : std::uint8_t {
    GradientActiveCaption,
    GradientInactiveCaption,
    CaptionText,
    Window,
    WindowText,
    BtnFace,
    Highlight,
};
QColor SystemColourValue(SystemColour c);

class UiColour {
public:
    UiColour() = default;  // no colour chosen: a view keeps its own
    static UiColour System(SystemColour c);
    static UiColour Rgb(QColor c);
    // The settings' packed form $00BBGGRR.
    static UiColour FromPacked(int packed);

    bool isSet() const { return kind_ != Kind::Unset; }
    bool isSystem() const { return kind_ == Kind::System; }
    // The colour it shows (black when unset).
    QColor value() const;
    // The packed $00BBGGRR of the colour it shows.
    int packed() const;

    bool operator==(const UiColour&) const = default;

private:
    enum class Kind : std::uint8_t { Unset, System, Rgb };
    Kind kind_ = Kind::Unset;
    SystemColour system_ = SystemColour::GradientActiveCaption;
    QRgb rgb_ = 0;
};

}  // namespace controls
