#include "engine/output_devices.h"

namespace engine {

void OutputDeviceTable::Add(const QString& caption, int type, int device)
{
    Items.append(caption);
    Types.push_back(type);
    Devices.push_back(device);
}

int OutputDeviceTable::TypeAt(int i) const
{
    return i >= 0 && i < Count() ? Types[size_t(i)] : otPulse;
}

int OutputDeviceTable::DeviceAt(int i) const
{
    return i >= 0 && i < Count() ? Devices[size_t(i)] : 0;
}

OutputDeviceTable BuildDeviceTable(const DeviceProbe& probe, bool mixer, bool jackLoaded, bool alsaLoaded)
{
    OutputDeviceTable t;
    for (size_t i = 0; i < probe.sinks.size(); ++i)
        if (probe.sinks[i].flags & 1)
            t.Add(probe.sinks[i].name, otPulse, int(i) + 1);
    if (mixer && jackLoaded)
        for (size_t j = 0; j < probe.jack.size(); ++j)
            t.Add(QStringLiteral("JACK - ") + probe.jack[j].name, otJack, int(j));
    if (mixer && alsaLoaded)
        for (size_t j = 0; j < probe.alsa.size(); ++j)
            if ((probe.alsa[j].flags & 1) && !(probe.alsa[j].flags & 0x10))
                t.Add(QStringLiteral("ALSA - ") + probe.alsa[j].name, otAlsa, int(j));
    return t;
}

int RestoreDeviceIndex(const OutputDeviceTable& t, int storedType, int storedDevice, bool jackLoaded,
                       bool alsaLoaded, bool* changed)
{
    if ((storedType == otJack && !jackLoaded) || (storedType == otAlsa && !alsaLoaded)) {
        storedType = otPulse;
        if (changed)
            *changed = true;
    }
    for (int i = 0; i < t.Count(); ++i)
        if (t.Types[size_t(i)] == storedType && t.Devices[size_t(i)] == storedDevice)
            return i;
    return t.Count() > 0 ? 0 : -1;
}

}  // namespace engine
