#pragma once
// The window's table of outputs (output_devices_form.cpp): one row per output, in the order the
// device list shows them, each defined in its own route_*.cpp. The device list, the choice of a
// device, OpenStream's routing and the capture path read only these rows.
#include "engine/audio/audio.h"
#include "engine/output_devices.h"
#include "shell/form/main_form.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace engine_form {

struct OutputRoute {
    engine::OutputKind kind;
    bool probeOnWorker;  // listing takes tens of milliseconds: asked from the window's creation on
    bool localVolume;    // the channel's own volume applies (not where the server owns the volume)
    bool exclusive;      // offers cbExclusive
    // The devices there now; empty when the library or server is missing.
    std::vector<engine::OutputDev> (*probe)();
    // The capability flag the list sets (loaded when it reports a device); null: always loaded.
    bool TMainForm::*loaded;
    // Set while the output is initialised; null for an output that is never freed on its own.
    bool TMainForm::*ready;
    // What the output's devices tell the window besides the list (may be null).
    void (*listed)(TMainForm& f, const std::vector<engine::OutputDev>& devices);
    // The output chosen on device (the stored "device"); may be null.
    void (*select)(TMainForm& f, int device);
    // Routes the opened channel to the output and starts it; the OpenError code, 0 when it plays.
    int (*open)(TMainForm& f, std::uint32_t channel, const audio::ChannelInfo& info, bool effects);
    void (*stop)();  // may be null
    void (*free)();  // may be null
    // Pausing and resuming the player; null: the playing channel itself is paused and resumed.
    void (*pause)() = nullptr;
    void (*resume)() = nullptr;
    // Drops what the paused output still holds of the entry, so that what comes next is heard at
    // once (the time signal's tone); null: it holds nothing.
    void (*drop)() = nullptr;
    // The output's default device alone, listed until the whole list is needed (the output is
    // chosen, or the options show the devices): the whole listing reads a configuration that then
    // stays in memory. Null: listed whole from the start.
    std::vector<engine::OutputDev> (*probeDefault)() = nullptr;
    // Whether cbExclusive applies to the device, for an output that offers it; null: every device.
    bool (*exclusiveOn)(int device) = nullptr;
};

const std::vector<const OutputRoute*>& OutputRoutes();
// The row of a type code; an unknown code is the first row's.
const OutputRoute& RouteOf(int type);
// The type code of cmbDevice's item i (the no-sound output when out of range).
int ItemType(const TMainForm& f, int item);
// The type code and the row of the output that is open (the first row's before the dialog exists).
int OpenOutputType(const TMainForm& f);
const OutputRoute& OpenRoute(const TMainForm& f);
int ItemDevice(const TMainForm& f, int item);
// The system sinks' buffer length and the refill period that follows from it.
void ConfigureSinkBuffer(int bufferMs);

extern const OutputRoute kPulseRoute, kJackRoute, kAlsaRoute;

// The output callbacks copy what they play (open_stream.cpp).
extern std::atomic<bool> CaptureOn;
// Capture is wanted when the selected output goes through the mixer or a visualisation plug-in is chosen.
bool CaptureWanted(const TMainForm& f);

}  // namespace engine_form
