/*
 * Builds the device list from each output's current devices, keeping the caption, type and device
 * tables in step, and maps a stored output and device back to a list item.
 */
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

OutputDeviceTable BuildDeviceTable(const std::vector<DeviceListing>& listings, bool mixer)
{
    OutputDeviceTable t;
    for (const DeviceListing& l : listings) {
        const OutputKind& k = *l.kind;
        if (!l.loaded || (k.viaMixer && !mixer))
            continue;
        // A stored device number is the index among all devices the output reports plus
        // firstDevice, so a skipped device still uses up a number: with firstDevice 1, the third
        // reported device is stored as 3.
        for (size_t i = 0; i < l.devices.size(); ++i) {
            const unsigned flags = l.devices[i].flags;
            if ((flags & k.needFlags) == k.needFlags && !(flags & k.skipFlags))
                t.Add(QString::fromUtf8(k.prefix) + l.devices[i].name, k.type, int(i) + k.firstDevice);
        }
    }
    return t;
}

int RestoreDeviceIndex(const OutputDeviceTable& t, int storedType, int storedDevice,
                       const std::vector<DeviceListing>& listings, bool* changed)
{
    for (const DeviceListing& l : listings)
        if (l.kind->type == storedType && !l.loaded) {
            // The stored device number is kept and then looked for among the type-0 items.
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
