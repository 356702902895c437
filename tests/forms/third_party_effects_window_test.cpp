// A third-party LV2 bundle of many plug-ins (mda) linked into plugins/vst/: its effects are listed and
// its instruments are not; Detune's programs are its presets by label; the state file written at Stop
// reads back outside the player and applies at the next Start.
#include "engine/effects.h"
#include "forms/effects_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace effects_fixture;

const QString kMda = QStringLiteral("/usr/lib/lv2/mda.lv2");

struct MdaFolders : EffectFolders {
    explicit MdaFolders(const QString& ini = {}) : EffectFolders(ini) { link(kMda, "plugins/vst/"); }
};

// The state file as a reader that knows only its layout sees it: program, count, values.
QString DecodedByPython(const QString& path)
{
    QByteArray out;
    testsupport::Run("/usr/bin/python3",
                     {"-c",
                      "import struct, sys\n"
                      "b = open(sys.argv[1], 'rb').read()\n"
                      "p, n = struct.unpack('<ii', b[:8])\n"
                      "v = struct.unpack('<%df' % n, b[8:8 + 4 * n])\n"
                      "print(p, n, ' '.join('%.3f' % x for x in v))\n",
                      path},
                     &out);
    return QString::fromUtf8(out).trimmed();
}

TEST(ThirdPartyEffectsWindow, ListsTheBundlesEffectsAndNotItsInstruments)
{
    MdaFolders place;
    Effects f;
    const QStringList listed = Captions(f.options.VSTList);
    for (const char* effect : {"mda.Ambience", "mda.Delay", "mda.Detune", "mda.Leslie", "mda.Overdrive"})
        EXPECT_TRUE(listed.contains(effect)) << effect;
    for (const char* instrument : {"mda.DX10", "mda.EPiano", "mda.JX10", "mda.Piano"})
        EXPECT_FALSE(listed.contains(instrument)) << instrument;
    EXPECT_TRUE(listed.contains("tavixtest.gain")) << "beside the other bundles";
}

TEST(ThirdPartyEffectsWindow, DetuneProgramsAndItsStateFile)
{
    MdaFolders place;
    testsupport::TempDir dir;
    Effects f;
    TForm1& d = f.options;
    d.cbVST.setChecked(true);
    d.VSTList.SetItemIndex(int(Captions(d.VSTList).indexOf("mda.Detune")));
    ASSERT_GE(d.VSTList.ItemIndex(), 0);
    EXPECT_EQ(d.VSTList.Hint, place.app + "plugins/vst/mda.Detune.lv2");
    f.play(f.tone(dir, 20));
    ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
    d.btnStart.click();
    const std::uint32_t h = f.main.VstHandle;
    ASSERT_TRUE(h);
    EXPECT_EQ(f.vst.RowCount(), 4);
    ASSERT_EQ(audio::VstGetProgramCount(h), 3);
    EXPECT_EQ((QStringList{QString::fromStdString(audio::VstGetProgramName(h, 0)), QString::fromStdString(audio::VstGetProgramName(h, 1)),
                           QString::fromStdString(audio::VstGetProgramName(h, 2))}),
              (QStringList{"Out Of Tune", "Stereo Detune", "Symphonic"}));
    ASSERT_TRUE(audio::VstSetProgram(h, 0));
    EXPECT_FLOAT_EQ(audio::VstGetParam(h, 0), 0.8f) << "detune";
    EXPECT_FLOAT_EQ(audio::VstGetParam(h, 1), 0.7f) << "mix";
    audio::VstSetParam(h, 3, 0.25f);

    d.btnStop.click();
    const QString state = place.app + "plugins/vst/mda.Detune.fxp";
    EXPECT_EQ(DecodedByPython(state), "0 4 0.800 0.700 0.500 0.250");

    d.btnStart.click();
    ASSERT_TRUE(f.main.VstHandle);
    EXPECT_EQ(audio::VstGetProgram(f.main.VstHandle), 0);
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.VstHandle, 3), 0.25f) << "the stored value wins over the program's";
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.VstHandle, 0), 0.8f);
}

}  // namespace
