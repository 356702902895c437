// The associations page: its boxes, their handlers, and the writer and start-up check over the
// user's XDG folders.
#include "settings/file_associations.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

struct BoxDesign {
    CheckBox TForm1::*box;
    const char* caption;
    bool enabled;
};

constexpr BoxDesign kBoxes[] = {
    {&TForm1::cbApe, "APE(ape;mac)", false},
    {&TForm1::cbFlac, "FLAC(flac;oga)", false},
    {&TForm1::cbWavPack, "WavPack(wv)", false},
    {&TForm1::cbMp3, "MP3(mp3;mp3pro;mp1;mp2;mpa)", true},
    {&TForm1::cbOgg, "OGG(ogg)", false},
    {&TForm1::cbTta, "TTA(tta)", false},
    {&TForm1::cbMusepack, "Musepack(mpc;mp+;mpp)", false},
    {&TForm1::cbAac, "AAC(aac;m4a;mp4)", false},
    {&TForm1::cbAc3, "AC3(ac3)", false},
    {&TForm1::cbWma, "WMA(wma)", false},
    {&TForm1::cbWav, "Wav(wav)", true},
    {&TForm1::cbCd, "CD(cda)", false},
    {&TForm1::cbTak, "TAK(tak)", false},
    {&TForm1::cbAlac, "ALAC(m4a)", false},
    {&TForm1::cbAiff, "Aiff(aif;aifc;aiff)", true},
    {&TForm1::cbMod, "MOD(mo3;mod;it;xm;s3m;mtm;umx)", false},
    {&TForm1::cbMidi, "MIDI(midi;mid;rmi;kar)", false},
    {&TForm1::cbAddon, "Addon", false},
    {&TForm1::cbCue, "CUE(cue)", false},
    {&TForm1::cbPlaylist, "Playlist(m3u;m3u8)", true},
    {&TForm1::cbVideo, "Video", false},
    {&TForm1::cbOther, "Other", false},
    {&TForm1::cbAll, "All", true},
};

// The program's own changes of a box's state run no handler.
void SetQuietly(CheckBox& box, bool checked)
{
    auto handler = std::move(box.OnClick);
    box.setChecked(checked);
    box.OnClick = std::move(handler);
}

settings::AssocStore UserAssocStore()
{
    return settings::AssocStore(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                QCoreApplication::applicationFilePath());
}

}  // namespace

std::vector<CheckBox*> TForm1::AssociationBoxes()
{
    std::vector<CheckBox*> boxes;
    for (const BoxDesign& d : kBoxes)
        boxes.push_back(&(this->*d.box));
    return boxes;
}

void TForm1::SetupAssociationBoxes()
{
    for (const BoxDesign& d : kBoxes) {
        CheckBox& b = this->*d.box;
        b.Caption = QString::fromLatin1(d.caption);
        b.setEnabled(d.enabled);
        b.OnClick = [this](CheckBox* sender) { cbApeClick(sender); };
    }
    cbAll.OnClick = [this](CheckBox*) { cbAllClick(); };
}

void TForm1::cbApeClick(CheckBox*)
{
    bool all = true;
    for (CheckBox* b : AssociationBoxes())
        if (b != &cbAll && b->enabled() && !b->checked()) {
            all = false;
            break;
        }
    SetQuietly(cbAll, all);
    MarkEdited(Edited::Associations);
}

void TForm1::cbAllClick()
{
    for (CheckBox* b : AssociationBoxes())
        if (b != &cbAll && b->enabled())
            SetQuietly(*b, cbAll.checked());
    MarkEdited(Edited::Associations);
}

void TMainForm::WriteFileAssociations()
{
    Step("WriteFileAssociations");
    if (!Form1)
        return;
    settings::AssocStore store = UserAssocStore();
    store.correctMainEntry();
    for (CheckBox* b : Form1->AssociationBoxes()) {
        const settings::AssocGroup group = settings::SplitCaption(b->Caption);
        const bool written = b->checked() ? store.associate(group) : store.dissociate(group);
        // a failed write shows what the files hold, not what was asked
        if (!written)
            SetQuietly(*b, store.associated(group) && !store.typesOf(group).isEmpty());
        b->ShowHint = b->checked();
    }
    store.notifyChanged();
}

namespace {

// Sets the boxes to the associations on disk; false when a group whose types were not looked up
// was left enabled. The desktop's type database stays in memory once read, and a group without
// our desktop file is off whatever its types: without typesNow, only such a group's being
// disabled for lack of types waits.
bool ShowAssociations(TForm1& o, bool typesNow)
{
    settings::AssocStore store = UserAssocStore();
    bool any = false, all = true, typesKnown = true;
    for (CheckBox* b : o.AssociationBoxes()) {
        if (b == &o.cbAll || !b->enabled())
            continue;
        const settings::AssocGroup group = settings::SplitCaption(b->Caption);
        bool on = true;
        if (!group.name.isEmpty()) {
            if (!typesNow && !store.ownsEntry(group)) {
                typesKnown = false;
                on = false;
            } else if (store.typesOf(group).isEmpty()) {
                // the desktop knows no type of the group: nothing to associate
                b->setEnabled(false);
                SetQuietly(*b, false);
                b->ShowHint = false;
                continue;
            } else {
                on = store.associated(group);
            }
        }
        SetQuietly(*b, on);
        b->ShowHint = on;
        any = any || on;
        all = all && on;
    }
    if (any)
        store.correctMainEntry();
    if (all)
        SetQuietly(o.cbAll, true);
    o.cbAll.ShowHint = o.cbAll.checked();
    return typesKnown;
}

}  // namespace

void TMainForm::CheckFileAssociations()
{
    Step("CheckFileAssociations");
    if (!Form1)
        return;
    for (CheckBox* b : Form1->AssociationBoxes())
        if (FormatBoxesEnabled.contains(b->Name))
            b->setEnabled(true);
    AssociationTypesPending = !ShowAssociations(*Form1, false);
}

void TMainForm::CheckAssociationTypes()
{
    if (Form1 && AssociationTypesPending)
        AssociationTypesPending = !ShowAssociations(*Form1, true);
}
