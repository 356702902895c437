// The output list and its restore rules; the built-in formats standing in for format plug-ins.
#include "engine/format_addons.h"
#include "engine/output_devices.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Rows shaped like the window's: sinks counted from 1, the JACK server whatever its flags, ALSA
// playback devices only.
const OutputKind kSinks{otPulse, "", 1, false, dfEnabled, 0};
const OutputKind kJack{otJack, "JACK - ", 0, true, 0, 0};
const OutputKind kAlsa{otAlsa, "ALSA - ", 0, true, dfEnabled, dfInput};

// The two arguments say whether the JACK and ALSA probes found anything; "Unplugged" has flags 0
// and never reaches the table.
std::vector<DeviceListing> probe(bool jack = true, bool alsa = true)
{
    return {
        {&kSinks, {{"Default", 1}, {"TavixNull", 1}, {"Unplugged", 0}}, true},
        {&kJack, {{"jackd", 0}}, jack},
        {&kAlsa, {{"default", 1}, {"Mic", 1 | 0x10}, {"hw:0,0", 1}}, alsa},
    };
}
}  // namespace

TEST(OutputDevices, ListsEnabledOutputsWithHonestPrefixes)
{
    const OutputDeviceTable t = BuildDeviceTable(probe(), true);
    EXPECT_EQ(t.Items, (QStringList{"Default", "TavixNull", "JACK - jackd", "ALSA - default", "ALSA - hw:0,0"}));
    // Types is each item's kind by its position in the probe list: sinks 0, JACK 1, ALSA 2.
    EXPECT_EQ(t.Types, (std::vector<int>{0, 0, 1, 2, 2}));
    // Sinks are numbered from 1. ALSA devices keep their probe index, so hw:0,0 stays device 2
    // although Mic before it was dropped.
    EXPECT_EQ(t.Devices, (std::vector<int>{1, 2, 0, 0, 2}));
    EXPECT_EQ(BuildDeviceTable(probe(), false).Count(), 2) << "no mixer, no JACK or ALSA items";
    std::vector<DeviceListing> none = probe(true, false);
    none[0].devices.clear();
    EXPECT_EQ(BuildDeviceTable(none, true).Items, QStringList{"JACK - jackd"})
        << "no sink still lists the other outputs";
}

TEST(OutputDevices, OutOfRangeIsTheNoSoundOutput)
{
    // On an empty table, or at −1 or 99, both lookups fall back to type 0 device 0.
    const OutputDeviceTable empty;
    EXPECT_EQ(empty.TypeAt(0), 0);
    EXPECT_EQ(empty.DeviceAt(0), 0);
    const OutputDeviceTable t = BuildDeviceTable(probe(), true);
    EXPECT_EQ(t.TypeAt(-1), 0);
    EXPECT_EQ(t.DeviceAt(-1), 0);
    EXPECT_EQ(t.DeviceAt(99), 0);
}

TEST(OutputDevices, RestoreRules)
{
    // The restore maps a stored type and device to a table row. For example, ALSA device 2 is
    // hw:0,0 at row 4. An unknown device falls back to row 0 without flagging a change. A missing
    // JACK or ALSA output rewrites the choice and sets changed.
    const OutputDeviceTable t = BuildDeviceTable(probe(), true);
    struct Case {
        int type, device;
        bool jack, alsa;
        int want;
        bool changed;
    } cases[] = {
        {0, 2, true, true, 1, false},
        {1, 0, true, true, 2, false},
        {2, 2, true, true, 4, false},
        {2, 7, true, true, 0, false},   // unknown device: item 0
        {1, 2, false, true, 1, true},   // JACK missing: counts as type 0 device 2, settings changed
        {2, 1, true, false, 0, true},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(RestoreDeviceIndex(t, c.type, c.device, probe(c.jack, c.alsa), &changed), c.want) << c.type << c.device;
        EXPECT_EQ(changed, c.changed) << c.type << c.device;
    }
    // An empty table gives −1, and a null pointer for changed is accepted.
    EXPECT_EQ(RestoreDeviceIndex(OutputDeviceTable(), 0, 1, probe(), nullptr), -1);
}

TEST(FormatAddons, BoxesAndMasks)
{
    // The lookup ignores case ("WV" finds cbWavPack); extensions without a box give an empty
    // string.
    EXPECT_EQ(AssociationBoxFor("flac"), "cbFlac");
    EXPECT_EQ(AssociationBoxFor("WV"), "cbWavPack");
    EXPECT_EQ(AssociationBoxFor("opus"), QString()) << "an other plug-in";
    const FormatScan scan = ScanFormats("*.mp3;*.flac;*.opus;*.wv;*.ogg");
    EXPECT_EQ(scan.enabledBoxes, (QStringList{"cbFlac", "cbWavPack"}));
    // mp3 and ogg are not among the plug-in formats, so each list keeps only its own matches, each
    // followed by a semicolon.
    EXPECT_EQ(scan.pluginExts, "*.flac;*.opus;*.wv;");
    EXPECT_EQ(scan.addonExts, "*.opus;") << "only formats without a box of their own";
    EXPECT_TRUE(ScanFormats("*.mp3").pluginExts.isEmpty()) << "tak and ofr only with their decoders";
}
