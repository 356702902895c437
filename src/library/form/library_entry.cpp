// Entry points of the playlists called by the start-up and shut-down steps.
#include "shell/form/main_form.h"

void TMainForm::LoadPlaylists() { Step("LoadPlaylists"); }
void TMainForm::OpenShellFile(const QString&) { Step("OpenShellFile"); }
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
