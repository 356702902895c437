// Entry points that playback calls into subsystems still to come (stopped display, tray tip, track
// information, lyrics, covers, the list of playlists, the add page). Each records its call.
#include "shell/form/main_form.h"

void TMainForm::ShowStoppedState()
{
    Step("ShowStoppedState");
    Position = 0;
    Gauge1.setVisible(false);
    QueueFinished = false;
    if (MList.Count() > 0) {
        // the playing row takes the selection when none is left, or when a new entry replaces another
        const int playing = PlayingItem && PlayingItem->Owner() == &MList ? PlayingItem->Index() : -1;
        if (playing >= 0 && (!MList.Selected() || (Connecting && MList.ItemIndex() != CurrentIndex)))
            MList.SetItemIndex(playing);
        if (MList.Selected()) {
            NextIndex = MList.ItemIndex();
            ScrollIntoView(MList, NextIndex);
        }
    }
    lbTitle.setCaption(lbAbout.Caption);
    if (pmPlay.Tag == 1)
        pmPlay.Tag = 0;
    else
        UpdatePlayButton();
    PlayStarted = false;
    lbProgress.Hint.clear();
    pmSelLrc.setVisible(false);
    if (pmLrc.checked())
        pmSelLrc.setCaption(pmSelLrc.Hint);
    r2_sellrc.setCaption(r2_sellrc.Hint);
    if (pmWin8.checked())
        SidebarRepaint = true;
    pmVision.setVisible(false);
    pmEQ.setVisible(true);
    BottomRepaint = true;
    RedrawAll();
    setWindowTitle(lbAbout.Caption);
    UpdateTrayTip();
}
void TMainForm::UpdateTrayTip() { Step("UpdateTrayTip"); }
void TMainForm::UpdateNowPlayingInfo() { Step("UpdateNowPlayingInfo"); }
void TMainForm::FindCover() { Step("FindCover"); }
void TMainForm::ShowTimeInMini() { Step("ShowTimeInMini"); }
void TMainForm::SelectNextPlaylist() { Step("SelectNextPlaylist"); }
void TMainForm::ShowMainWindow() { Step("ShowMainWindow"); }
void TMainForm::pmAddClick(MenuItem*) { Step("pmAddClick"); }
