// A third-party LV2 bundle of many plug-ins (mda) linked into plugins/vst/: its effects are listed and
// its instruments are not; Detune's programs are its presets by label; the state file written at Stop
// reads back outside the player and applies at the next Start. swh's low-pass, its cutoff given relative
// to the rate, started from the dialog's widgets lets a tone through and shows its cutoff in Hz and
// its parameters' names whole.
#include "engine/effects.h"
#include "forms/effects_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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

// The dialog's device page: the VST box ticked, the low-pass picked in the list, Start pressed while a
// -12 dBFS 1 kHz tone plays; then the tone is heard at its level through a cutoff of 14.9 kHz (taken as
// 0.34 Hz it was silenced), and the panel shows the cutoff in Hz.
TEST(ThirdPartyEffectsWindow, AFilterGivenRelativeToTheRateCutsInHzFromTheDialog)
{
    EffectFolders place;
    place.link("/usr/lib/lv2/lowpass_iir-swh.lv2", "plugins/vst/");
    testsupport::TempDir dir;
    const QString heardFile = dir.file("heard.wav");
    audio::testing::SetNoSoundCapture(heardFile.toUtf8().constData());
    {
        Effects f;
        TForm1& d = f.options;
        f.play(f.tone(dir, 6));
        ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
        f.main.pmOptionClick(&f.main.pmOption);
        QApplication::processEvents();
        auto click = [](QWidget* w, QPoint at) {
            ASSERT_TRUE(w);
            QTest::mouseClick(w, Qt::LeftButton, {}, at);
            QApplication::processEvents();
        };
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->text() == d.rbDev.Caption)
                click(r, QPoint(8, r->height() / 2));
        QCheckBox* vst = d.findChild<QCheckBox*>("cbVST");
        click(vst, QPoint(8, vst->height() / 2));
        ASSERT_TRUE(d.cbVST.checked());
        auto* list = d.findChild<QListWidget*>("VSTList");
        ASSERT_TRUE(list && list->isVisible());
        const QList<QListWidgetItem*> found = list->findItems("lowpass_iir-swh", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << "the bundle is listed";
        click(list->viewport(), list->visualItemRect(found.first()).center());
        QPushButton* start = d.findChild<QPushButton*>("btnStart");
        click(start, start->rect().center());
        ASSERT_TRUE(f.main.VstHandle) << "started";
        QStringList shown;
        for (QLabel* l : f.vst.findChildren<QLabel*>("value"))
            shown << l->text();
        EXPECT_TRUE(shown.contains("14885 Hz")) << "the cutoff shows in Hz: " << shown.join(", ").toStdString();
        // every parameter's name shows whole, the longest too ("Stages(2 poles per stage)")
        int names = 0;
        for (QLabel* l : f.vst.findChildren<QLabel*>()) {
            if (l->objectName() == "value" || l->text().isEmpty())
                continue;
            ++names;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << l->text().toStdString() << " is cut";
            EXPECT_LE(l->geometry().right(), f.vst.width()) << l->text().toStdString() << " runs out of the window";
        }
        EXPECT_GT(names, 1);
        testsupport::Spin(2000);
        d.close();
    }
    audio::testing::SetNoSoundCapture(nullptr);
    // what the output played since the effect's mixer opened it
    const std::vector<float> heard = audiotest::Mono(audiotest::ReadFloatWav(heardFile), 2);
    ASSERT_GT(heard.size(), size_t(44100)) << "nothing was played";
    const std::vector<float> last(heard.end() - 22050, heard.end());
    EXPECT_NEAR(audiotest::RmsDb(last), -15.05, 1.0) << "the tone's level (-12 dBFS peak) through the low-pass";
}

}  // namespace
