#pragma once
// The vision panel's state: the built-in display's buffers and peaks, the visualisation mode, the
// capture stream it reads on the exclusive outputs, and the plug-in that may run instead (its host,
// start and stop phase, its newest picture). Plain data with the rules that only touch it; the window
// holds it as a base.
#include "presentation/spectrum.h"
#include "presentation/vis_host.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace presentation {

struct SpectrumState {
    // the visualisation mode: the built-in displays (BuiltInVisMode), then the plug-ins in list order
    int VisMode = -1;
    int VisSubStyle = 0;     // BarStyle of the bars
    QStringList VisPlugins;  // the visualisation plug-ins' files, in VisMode order from vmFirstPlugin
    int VisPluginCount = 0;

    // the built-in display: its FFT buffers, peaks and picture
    SpectrumDisplay Spectrum;
    bool SpectrumActive = false;
    bool SpectrumStill = false;   // the last frame drew nothing new
    std::uint32_t VisStream = 0;  // the capture stream the display reads on JACK and ALSA

    // the plug-in
    VisHost VisAddOn;
    presentation::VisPhase VisPhase = presentation::VisPhase::Idle;
    bool VisRunning = false;       // a visualisation plug-in runs
    bool StartVisPending = false;  // a plug-in start waits for the window or the stream
    bool VisStartQueued = false;   // a start asked for while a stop or a move was under way
    bool VisIsAvs = false, VisIsMilkdrop = false;
    QElapsedTimer VisStopClock;
    QSize VisGivenSize;  // the panel size the plug-in was last given
    QImage VisFrame;     // the plug-in's newest picture at the panel's size (region 3)

    // The plug-in file the mode chooses; empty for a built-in display or a plug-in not listed.
    QString VisPluginFile() const { return VisPlugins.value(VisMode - vmFirstPlugin); }
    // At start, once the plug-ins are listed: an unset mode asks for the first plug-in, one past the
    // plug-ins listed falls to the last of them (the wave when there are none), an unset bar style is
    // the striped one. True when the mode was lowered.
    bool FitVisionToPlugins();
};

}  // namespace presentation
