#pragma once
// The one list of outputs: PulseAudio sinks (type 0), the JACK server (type 1) and ALSA playback
// devices (type 2), with the two parallel tables that say what each item is.
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

enum OutputType : int { otPulse = 0, otJack = 1, otAlsa = 2 };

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

// Items as the audio library reports them. Sinks come with their library flags (bit 0 enabled),
// ALSA devices with theirs (bit 0 enabled, bit 4 input).
struct DeviceProbe {
    struct Dev {
        QString name;
        unsigned flags = 1;
    };
    std::vector<Dev> sinks;   // library devices 1, 2, ...
    std::vector<Dev> jack;    // JACK enumeration 0, 1, ...
    std::vector<Dev> alsa;    // ALSA enumeration 0, 1, ...
};

// The list: enabled sinks, then (with the mixer and the JACK capability) every JACK device as
// "JACK - name", then (with the mixer and the ALSA capability) enabled output devices as "ALSA - name".
OutputDeviceTable BuildDeviceTable(const DeviceProbe& probe, bool mixer, bool jackLoaded, bool alsaLoaded);

// The stored "output" and "device" chosen again: the first item of that type and number. A stored
// JACK or ALSA type whose capability is missing counts as type 0 and sets *changed. No match: item 0.
int RestoreDeviceIndex(const OutputDeviceTable& t, int storedType, int storedDevice, bool jackLoaded,
                       bool alsaLoaded, bool* changed);

}  // namespace engine
