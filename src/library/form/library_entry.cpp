// Entry points of the playlists called by the start-up and shut-down steps.
#include "shell/form/main_form.h"

#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "platform/address.h"

#include <QFileInfo>

void TMainForm::LoadPlaylists() { Step("LoadPlaylists"); }
// A file handed over from outside plays in the temporary list; a playlist becomes the list.
void TMainForm::OpenShellFile(const QString& path)
{
    Step("OpenShellFile");
    const QString abs = platform::IsAddress(path) ? path : QFileInfo(path).absoluteFilePath();
    if (library::GetFileKind(abs, Kinds) == library::fkPlaylist) {
        library::ClearTrackList(*this, PlayHost());
        PlaylistFile = abs;
        if (!library::LoadPlaylist(*this, PlayHost()) || MList.Count() == 0)
            return;
    } else {
        library::ClearTrackList(*this, PlayHost());
        ListItem* row = MList.Add();
        row->Caption = library::CaptionFromPath(abs);
        row->SubItems = QStringList{abs, {}, {}, {}, {}, {}, {}};
    }
    NextIndex = 0;
    MList.SetItemIndex(0);
    if (pmRandom.checked())
        library::ResetPlayOrder(*this, PlayHost());  // the new list's own random order, from its first entry
    PlaySelected();
}
void TMainForm::pmSwitchClick(MenuItem*) { Step("pmSwitchClick"); }
void TMainForm::ShowEmptyState() { Step("ShowEmptyState"); }
void TMainForm::TogglePlaylistsPanel() { Step("TogglePlaylistsPanel"); }
void TMainForm::pmGroupClick(MenuItem*) { Step("pmGroupClick"); }
void TMainForm::StopFolderWatch() { Step("StopFolderWatch"); }
bool TMainForm::SavePlaylist()
{
    Step("SavePlaylist");
    return true;
}

int TMainForm::GetFileKind(const QString& path)
{
    const QString ext = path.section(u'.', -1).toLower();
    if (ext == QLatin1String("m3u") || ext == QLatin1String("m3u8"))
        return 2;
    return 1;
}
