// What the options dialog's closing applies: hot keys, the output buffer and associations after the
// options; the chosen folder, addresses or files after the add page; the auto-execute arming.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "platform/address.h"
#include "platform/folder_list.h"
#include "platform/runtime.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

#include <QFileDialog>
#include <QFileInfo>

#include <chrono>

namespace {

// Parses the buffer edit and, when the parsed value differs from the committed one, tears the
// playing channel down, stores the new value and rebuilds what the open output needs before
// reopening the same entry.
void ApplyBuffer(TMainForm& m, TForm1& d)
{
    const settings::BufferValue b = settings::ParseBufferText(d.edBuffer.text());
    if (b.corrected) {
        // The flag is put back as it was rather than set to true, so the correction leaves the
        // dialog's active state untouched.
        const bool active = d.OptionsActive;
        d.OptionsActive = false;  // a correction is not an edit
        d.edBuffer.setText(*b.corrected);
        d.OptionsActive = active;
    }
    // An unchanged value stops here even when the text was corrected, so nothing that is playing
    // is interrupted.
    if (b.ms == m.Options.bufferMs)
        return;
    // Both are read before FreePlayingChannel, so the reopening can resume the entry at the
    // position it had.
    const bool wasOpen = m.StreamOpen;
    const int position = m.Position;
    if (wasOpen)
        m.FreePlayingChannel();
    if (m.UiReady && d.AnyPluginRunning())
        d.btnStopClick();
    m.Options.bufferMs = b.ms;
    m.SettingsChanged = true;
    // Each output type takes the new size differently: the Pulse sink is reconfigured, the Jack
    // device is selected again, and the ALSA mixer stream is freed and its handle zeroed; other
    // types need nothing here.
    switch (engine_form::ItemType(m, m.OpenOutputItem)) {
    case engine::otPulse:
        engine_form::ConfigureSinkBuffer(b.ms);
        break;
    case engine::otJack:
        m.cmbDeviceSelect();
        break;
    case engine::otAlsa:
        // A zero handle means there is no mixer stream, so nothing is freed.
        if (m.MixerStream) {
            audio::ChannelFree(m.MixerStream);
            m.MixerStream = 0;
        }
        break;
    default:
        break;
    }
    // The entry is reopened only when one was open before; a stopped player stays stopped.
    if (wasOpen)
        m.ReopenPlayingEntry(position);
}

}  // namespace

// Acts on the mode the dialog closed with. A cancelled options dialog also reaches the options
// branch, because FormClose sets the mode back to omOptions first; its restore has already cleared
// the Buffer and Associations markers, so only the hot keys are registered again.
void TMainForm::ApplyOptions()
{
    TForm1& d = *Form1;
    // pmOptionClick released the global hot keys while the dialog was open, so they are registered
    // again on every options closing. The mouse hook is removed unless the keys are fully global.
    if (d.Mode() == settings::omOptions) {
        if (d.GlobalKeys() != TForm1::hkGlobal)
            RemoveMouseHook();
        RegisterHotKeys();
        if (d.IsEdited(TForm1::Edited::Buffer))
            ApplyBuffer(*this, d);
        if (d.IsEdited(TForm1::Edited::Associations))
            WriteFileAssociations();
        return;
    }
    if (d.Mode() == settings::omAutoExecute) {
        ArmAutoExecute();
        return;
    }
    if (d.Mode() == settings::orAddFiles) {
        // the file dialog runs once the options dialog has gone, never inside its closing
        QMetaObject::invokeMethod(this, [this] { AddChosenFiles(); }, Qt::QueuedConnection);
        return;
    }
    // Folder and address adds carry no chosen files; any other mode, such as the equaliser or
    // find, does nothing here.
    if (d.Mode() == settings::orAddFolder || d.Mode() == settings::orAddLines)
        AddFromOptions(d.Mode(), {});
}

// A cancelled file dialog yields an empty list, which AddFromOptions treats as nothing to add.
void TMainForm::AddChosenFiles()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), OpenDialog1.InitialDir);
    AddFromOptions(settings::orAddFiles, files);
}

// Adds from the chosen source, then, only when the list grew, renames, regroups, scans covers and
// may start playing. The add command stays disabled while this runs.
void TMainForm::AddFromOptions(int result, const QStringList& chosenFiles)
{
    TForm1& d = *Form1;
    // Both are taken before anything is added: n is the first new row, and empty decides the
    // random start and the autoplay below.
    const bool empty = !StreamOpen && MList.Count() == 0;
    const int n = MList.Count();
    pmAdd.setEnabled(false);
    if (result == settings::orAddFolder) {
        // An empty InitialDir, which OK leaves when the tree's selection is no folder, adds
        // nothing.
        if (!OpenDialog1.InitialDir.isEmpty())
            AddFolder(OpenDialog1.InitialDir, false);
    } else if (result == settings::orAddLines) {
        d.Memo1.setLines(settings::NonBlankLines(d.Memo1.Lines));
        // a folder typed among the addresses is scanned as a chosen folder is, in its place
        QStringList lines;
        for (const QString& line : std::as_const(d.Memo1.Lines)) {
            const QString folder = line.trimmed();
            if (platform::IsAddress(folder) || !QFileInfo(folder).isDir()) {
                lines << line;
                continue;
            }
            // Lines gathered so far are added before the folder, so the order typed is kept:
            // "a.mp3", "/music", "b.mp3" gives AddFiles of a.mp3, the folder, then AddFiles of
            // b.mp3.
            AddFiles(lines, true);
            lines.clear();
            // While the list is still empty, the first folder met becomes the start folder of
            // later adds.
            if (MList.Count() == 0)
                OpenDialog1.InitialDir = platform::WithSlash(QFileInfo(folder).absoluteFilePath());
            AddFolder(folder, false);
        }
        AddFiles(lines, true);
    } else if (!chosenFiles.isEmpty()) {
        // The folder of the first chosen file becomes the next dialog's start folder.
        OpenDialog1.InitialDir = QFileInfo(chosenFiles.first()).absolutePath();
        AddFiles(chosenFiles, false);
    }
    if (MList.Count() > n) {
        // Adding to a temporary list turns it into a normal one.
        if (ListMode == library::lmTemporary)
            ListMode = library::lmNormal;
        // Renaming starts at n, so only the rows just added are renamed.
        if (d.cbRename.checked())
            RenameFilesToCaptions(n);
        SetGroupTag(laAsStored);
        int keep = n;
        // In random mode with a list that was empty, the row kept is chosen by RandomBelow over
        // the whole count rather than the first added row.
        if (pmRandom.checked() && empty)
            keep = platform::RandomBelow(MList.Count());
        if (!StreamOpen || PlayingItem) {
            ReselectRow = keep;  // the regrouping keeps this row selected and next
            pmGroupClick(nullptr);
        } else {
            pmGroupClick(&pmAdd);
        }
        ScanCoverFolder(true);
        // Autoplay only starts when the list was empty and nothing was open before the add.
        if (empty && Options.autoPlay)
            PlaySelected();
        RedrawAll();
    }
    pmAdd.setEnabled(true);
}
