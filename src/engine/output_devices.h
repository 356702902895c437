#pragma once
// The one list of outputs: PulseAudio sinks (type 0), the JACK server (type 1) and ALSA playback
// devices (type 2), with the two parallel tables that say what each item is. What each output adds
// to the list is its row (OutputKind); the window's table of outputs holds one row per output.
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

// The stored "output" codes.
enum OutputType : int { otPulse = 0, otJack = 1, otAlsa = 2 };

// A device as the audio library reports it, with its library flags.
struct OutputDev {
    QString name;
    unsigned flags = 1;
};
enum OutputDevFlag : unsigned { dfEnabled = 1, dfInput = 0x10 };

// What the device list knows of one output.
struct OutputKind {
    int type;            // the stored "output" code
    const char* prefix;  // before each device's name in the list
    int firstDevice;     // the stored "device" of the first device the output reports
    // Listed only with the mixer; plays through it into the output's pull callback, whose frames
    // are also copied into the capture buffer.
    bool viaMixer;
    unsigned needFlags, skipFlags;  // a device is listed with all of needFlags and none of skipFlags
};

// One output's devices now; loaded is false when its library or server is missing.
struct DeviceListing {
    const OutputKind* kind = nullptr;
    std::vector<OutputDev> devices;
    bool loaded = true;
};

struct OutputDeviceTable {
    QStringList Items;          // captions of cmbDevice
    std::vector<int> Types;     // OutputTypes
    std::vector<int> Devices;   // OutputDevices

    void Add(const QString& caption, int type, int device);
    int Count() const { return int(Types.size()); }
    // What item i is; anything out of range (an empty list, no selection) is the no-sound output.
    int TypeAt(int i) const;
    int DeviceAt(int i) const;
};

// The list, output by output in the listings' order: the listed devices of each loaded output
// (outputs that go through the mixer only when there is one), each as prefix + name.
OutputDeviceTable BuildDeviceTable(const std::vector<DeviceListing>& listings, bool mixer);

// The stored "output" and "device" chosen again: the first item of that type and number. A stored
// type whose output is not loaded counts as type 0 and sets *changed. No match: item 0.
int RestoreDeviceIndex(const OutputDeviceTable& t, int storedType, int storedDevice,
                       const std::vector<DeviceListing>& listings, bool* changed);

}  // namespace engine
