// The playing state and the commands that change it: start an entry, play the selection, stop,
// go on after a track, pause and resume, next, next playlist, the play modes and the queue.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/output_devices.h"
#include "engine/stream_open.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/safe_file.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

namespace {

int typeAt(const std::vector<int>& types, int i)
{
    return i >= 0 && i < int(types.size()) ? types[size_t(i)] : engine::otPulse;
}

// The play order reads the window's modes through this.
class FormPlayHost : public library::ListHost {
public:
    explicit FormPlayHost(TMainForm* f) : f_(f) {}
    bool Running() override { return f_->Running; }
    bool WindowUp() override { return f_->UiReady; }
    bool RandomOn() override { return f_->pmRandom.checked(); }
    bool FollowCursor() override { return f_->Form1 && f_->Form1->cbPlayFollowCursor.checked(); }
    bool GoingBack() override { return f_->pmPrev.Tag == 1; }
    void ClearPrevTag() override { f_->pmPrev.Tag = 0; }
    void SetSettingsChanged() override { f_->SettingsChanged = true; }

private:
    TMainForm* f_;
};

}  // namespace

library::ListHost& TMainForm::PlayHost()
{
    if (!PlayHostImpl)
        PlayHostImpl = std::make_unique<FormPlayHost>(this);
    return *PlayHostImpl;
}

void TMainForm::PlayIndex()
{
    if (!Running)
        return;
    if (!MList.Selected()) {
        MList.SetItemIndex(NextIndex);
    }
    if ((Form1 && Form1->cbSavePos.checked()) || (UiReady && MList.ItemIndex() != CurrentIndex))
        SettingsChanged = true;
    ListItem* row = MList.Item(NextIndex);
    if (!row)
        return;
    const int former = CurrentIndex;
    CurrentIndex = NextIndex;
    CurrentTitle = library::StripRatingMarker(row->Caption);
    CurrentPath = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
    PlayingItem = row;
    PlayingRow = CurrentIndex;
    PlayingListIndex = ListIndex;
    CurrentKind = library::GetFileKind(CurrentPath, Kinds);
    IsUrl = platform::IsAddress(CurrentPath);

    bool stoppedShown = false;
    if (IsUrl) {
        Connecting = true;
        if (PlayStarted) {
            ShowStoppedState();
            stoppedShown = true;
        }
        if (Form1 && Form1->isVisible()) {
            Connecting = false;
            return;
        }
        setWindowTitle(engine::ConnectingText(IsSimplifiedChinese, IsTraditionalChinese));
    }
    Position = 0;
    Gauge1.setBounds(lbProgress.Left(), Gauge1.Top(), Gauge1.Width(), Gauge1.Height());
    OpenStream();
    Connecting = false;
    if (OpenError > 0) {
        ReportPlayError();
        CurrentIndex = former;
        return;
    }
    pmSelLrc.setVisible(pmLrc.checked() && !VideoMode);
    // a new entry always plays: a pause mark left from the former one goes
    const bool wasPaused = pmPlay.Tag != 0;
    pmPlay.Tag = 0;
    if (!PlayStarted)
        PlayStarted = true;
    if (stoppedShown || wasPaused)
        UpdatePlayButton();
    if (IsSimplifiedChinese)
        pmVision.setCaption(VideoMode ? QStringLiteral("视频") : QStringLiteral("视觉"));
    else if (IsTraditionalChinese)
        pmVision.setCaption(VideoMode ? QStringLiteral("視訊") : QStringLiteral("視覺"));
    else
        pmVision.setCaption(VideoMode ? QStringLiteral("Video") : QStringLiteral("Vision"));
    UpdateAppTitle();
    setWindowTitle(CurrentTitle);  // the application title is the window's title here
    UpdateTrayTip();
    NowArtist.clear();
    NowTitle.clear();
    NowAlbum.clear();
    if (NowArtist.isEmpty()) {
        const qsizetype dash = CurrentTitle.indexOf(u'-');
        if (dash < 0)
            NowArtist = QStringLiteral("_");
        else if (CurrentKind == library::fkCueTrack) {
            const qsizetype blank = CurrentTitle.indexOf(u' ');
            NowArtist = blank >= 0 && blank < dash ? CurrentTitle.mid(blank + 1, dash - blank - 1).trimmed()
                                                   : CurrentTitle.left(dash).trimmed();
        } else
            NowArtist = CurrentTitle.left(dash).trimmed();
    }
    if (NowTitle.isEmpty()) {
        const qsizetype dash = CurrentTitle.indexOf(u'-');
        if (dash < 0)
            NowTitle = CurrentTitle;
        else {
            QString rest = CurrentTitle.mid(dash + 1);
            const qsizetype dash2 = rest.indexOf(u'-');
            NowTitle = (dash2 >= 0 ? rest.left(dash2) : rest).trimmed();
        }
    }
    UpdateNowPlayingInfo();
    LoadLyrics();
    SecondTick = 0;
    StreamOpen = true;
    lbTitle.setCaption(CurrentTitle);
    if (pmRadio.Tag == 1)
        pmRadio.Tag = 0;
    shell::TestTrace(QStringLiteral("Play ") + CurrentPath);
}

void TMainForm::PlaySelected()
{
    const bool wasIdle = !StreamOpen || pmPlay.Tag == 1;
    if (StreamOpen) {
        if (NextIndex == CurrentIndex) {
            SeekTo(0);
            return;
        }
        StreamOpen = false;
        StopStream();
    }
    if (!PlayingItem && ListOrderPos >= 0 && ListOrderPos < int(ListOrder.size())
        && ListOrder[size_t(ListOrderPos)] != ListIndex) {
        for (size_t j = 0; j < ListOrder.size(); ++j)
            if (ListOrder[j] == ListIndex) {
                ListOrder[j] = ListOrder[size_t(ListOrderPos)];
                ListOrder[size_t(ListOrderPos)] = ListIndex;
                break;
            }
    }
    if (OrderPos >= 0 && OrderPos < int(PlayOrder.size()) && PlayOrder[size_t(OrderPos)] != NextIndex) {
        UserPicked = true;
        library::ChooseNextIndex(*this, PlayHost());
        UserPicked = false;
    }
    PlayIndex();
    if (StreamOpen) {
        if (wasIdle) {
            pmPlay.Tag = 0;
            UpdatePlayButton();
        }
        lbProgress.Hint = Gauge1.visible() ? lbNext.Hint : QString();
    }
}

void TMainForm::StopStream()
{
    Step("StopStream");
    const bool open = StreamOpen;  // StopStream leaves StreamOpen to its callers
    FreePlayingChannel();
    StreamOpen = open;
    if (UiReady && LyricOffset != LoadedLyricOffset)
        SaveLyrics();
    if (RenamePending && MList.Count() > 0 && PlayingItem && !platform::IsCueReference(CurrentPath)) {
        const QString former = library::ExpandPortablePath(*this, library::SubItem(PlayingItem, library::tsLocation));
        // the row follows the file only once it really moved, and nothing is ever replaced
        if (former != CurrentPath && platform::MoveNoReplace(former, CurrentPath))
            library::SetSubItem(PlayingItem, library::tsLocation, CurrentPath);
        RenamePending = false;
    }
    AudioStreamOpen = false;
    VideoMode = false;
    lbMove.ShowHint = false;
    Gauge1.Tag = 0;
    Gauge1.setVisible(false);
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    lbProgress.Hint.clear();
    CueTrackStart = 0;
    NowArtist.clear();
    NowTitle.clear();
    NowAlbum.clear();
    ClearLyricState();
    pmSelLrc.Tag = 0;
}

void TMainForm::AdvanceAfterTrack()
{
    const int count = MList.Count();
    if (!PlayingItem) {
        if (count == 0) {
            ShowStoppedState();
            return;
        }
        if (ListOrderPos >= 0 && ListOrderPos < int(ListOrder.size()) && ListOrder[size_t(ListOrderPos)] != ListIndex)
            for (size_t j = 0; j < ListOrder.size(); ++j)
                if (ListOrder[j] == ListIndex) {
                    ListOrder[j] = ListOrder[size_t(ListOrderPos)];
                    ListOrder[size_t(ListOrderPos)] = ListIndex;
                    break;
                }
        if (pmRandom.checked()) {
            OrderPos = -1;
            library::ResetPlayOrder(*this, PlayHost());
        }
        CurrentPath.clear();
        PlayingListIndex = ListIndex;
        if (PlayStarted)
            PlayIndex();
        return;
    }
    const bool atEnd = NextIndex == CurrentIndex && pmPrev.Tag == 0
                       && (OrderPos >= count - 1 || (OrderPos == -1 && CurrentIndex == count - 1));
    const bool trackPlay = pmTrackPlay.checked();
    auto chooseAndSelect = [this] {
        library::ChooseNextIndex(*this, PlayHost());
        MList.SetItemIndex(NextIndex);
        CurrentIndex = NextIndex;
    };
    if (pmAutoShut.checked() && !(Form1 && Form1->cbMinutes.checked()) && (atEnd || QueueFinished || trackPlay)) {
        if (!trackPlay)
            chooseAndSelect();
        QueueFinished = false;
        ShowStoppedState();
        return;
    }
    QueueFinished = false;
    if (!pmRepeat.checked() && (trackPlay || atEnd)) {
        if (ListMode == library::lmTemporary) {
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
        if (!trackPlay)
            chooseAndSelect();
        ShowStoppedState();
        return;
    }
    if (!(trackPlay && pmRepeat.checked())) {
        int lists = ListView1.Count();
        if (lists == 2 && (library::SubItem(ListView1.Item(0), library::psFile).isEmpty()
                           || library::SubItem(ListView1.Item(1), library::psFile).isEmpty()))
            lists = 1;
        if (lists > 1 && atEnd && (pmSwitch.checked() || pmRadio.checked())) {
            OrderPos = -1;
            PlayingListIndex = -1;
            SelectNextPlaylist();
            return;
        }
        const bool follow = Form1 && Form1->cbPlayFollowCursor.checked();
        if (!(follow && pmPrev.Tag != 1 && NextIndex != CurrentIndex && OrderPos == -1))
            library::ChooseNextIndex(*this, PlayHost());
    } else {
        NextIndex = CurrentIndex;
    }
    if (PlayStarted)
        PlayIndex();
}

void TMainForm::UpdatePlayButton()
{
    Step("UpdatePlayButton");
    if (!PlayStarted)
        return;
    const QString text = StreamOpen && pmPlay.Tag == 0 ? (pmPlay_.Hint.isEmpty() ? QStringLiteral("Pause") : pmPlay_.Hint)
                                                       : (pmPlay_.Caption.isEmpty() ? QStringLiteral("Play") : pmPlay_.Caption);
    l_play.Hint = text;
    pmPlay.setCaption(text);
    pmPlay___.setCaption(text);
}

void TMainForm::pmPlayClick(MenuItem* sender)
{
    Step("pmPlayClick");
    if (ListBusy || InPlaceEditing)
        return;
    if (!StreamOpen && MList.Count() == 0) {
        pmAddClick(nullptr);
        return;
    }
    if (Connecting || (!StreamOpen && NextIndex == -1))
        return;
    if (StreamOpen) {
        const int type = typeAt(OutputTypes, Form1 ? Form1->cmbDevice.Tag : -1);
        const bool effects = Form1 && (Form1->cbVST.checked() || Form1->cbWadsp.checked());
        const std::uint32_t channel = effects || (DShowChannel && MixerAvailable) ? MixerStream : SourceStream;
        if (pmPlay.Tag == 1) {
            if (type == engine::otJack)
                audio::JackChannelReset(0, 0, audio::JACK_RESET_PAUSE);
            else if (type == engine::otAlsa)
                audio::AlsaStart();
            else
                audio::ChannelPlay(channel, 0);
            pmPlay.Tag = 0;
            if (pmRadio.Tag == 1)
                pmRadio.Tag = 0;
            shell::TestTrace(QStringLiteral("Resume"));
        } else {
            if (type == engine::otJack)
                audio::JackChannelPause(0, 0);
            else if (type == engine::otAlsa)
                audio::AlsaStop(0);
            else
                audio::ChannelPause(channel);
            pmPlay.Tag = 1;
            lbMove.ShowHint = false;
            shell::TestTrace(QStringLiteral("Pause"));
        }
        UpdatePlayButton();
    } else if (sender != &pmPause_) {
        PlaySelected();
    } else {
        return;
    }
    // the auto stop and shut boxes that a play command clears come with the auto execute page
}

void TMainForm::pmStopClick(MenuItem* sender)
{
    if (!MList.visible() || ListBusy || Connecting)
        return;
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
        if (!PlayingItem && MList.Count() > 0 && pmRandom.checked()) {
            OrderPos = -1;
            library::ResetPlayOrder(*this, PlayHost());
        }
        ShowStoppedState();
    } else if (!sender && NextIndex != -1) {
        PlaySelected();
    } else {
        return;
    }
    // the auto stop and shut boxes that a play command clears come with the auto execute page
}

void TMainForm::pmNextClick(MenuItem* sender)
{
    if (ListBusy || GroupingBusy || InPlaceEditing)
        return;
    if (!StreamOpen) {
        pmPlayClick(sender);
        return;
    }
    StreamOpen = false;
    StopStream();
    pmPlay.Tag = 0;
    const bool track = pmTrackPlay.checked(), repeat = pmRepeat.checked();
    pmTrackPlay.setChecked(false);
    pmRepeat.setChecked(true);
    AdvanceAfterTrack();
    pmTrackPlay.setChecked(track);
    pmRepeat.setChecked(repeat);
    UpdatePlayButton();
}

void TMainForm::pmNextLs_Click(MenuItem*)
{
    if (ListBusy || InPlaceEditing)
        return;
    int lists = ListView1.Count();
    if (lists == 2 && (library::SubItem(ListView1.Item(0), library::psFile).isEmpty()
                       || library::SubItem(ListView1.Item(1), library::psFile).isEmpty()))
        lists = 1;
    if (lists <= 1)
        return;
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
    }
    if (OrderPos >= 0)
        OrderPos = MList.Count() - 1;
    else
        CurrentIndex = MList.Count() - 1;
    if (PlayStarted) {
        NextIndex = CurrentIndex;
        const bool track = pmTrackPlay.checked(), repeat = pmRepeat.checked(), sw = pmSwitch.checked();
        pmTrackPlay.setChecked(false);
        pmRepeat.setChecked(true);
        pmSwitch.setChecked(true);
        AdvanceAfterTrack();
        pmTrackPlay.setChecked(track);
        pmRepeat.setChecked(repeat);
        pmSwitch.setChecked(sw);
        if (pmPlay.Tag != 0) {
            pmPlay.Tag = 0;
            UpdatePlayButton();
        }
    } else {
        SelectNextPlaylist();
    }
}

void TMainForm::pmRandomClick(MenuItem*)
{
    Step("pmRandomClick");
    if (!UiReady)
        return;
    pmRandom.setChecked(!pmRandom.checked());
    pmRandom_.setChecked(pmRandom.checked());
    if (pmRandom.checked())
        library::InitPlaylistShuffle(*this);
    else
        ListOrderPos = -1;
    if (MList.Count() > 0 && (!StreamOpen || PlayingItem)) {
        library::ClearQueue(*this, PlayHost());
        if (pmRandom.checked())
            library::ResetPlayOrder(*this, PlayHost());
        else
            OrderPos = -1;
    }
    SettingsChanged = true;
}

void TMainForm::pmRepeatClick(MenuItem*)
{
    pmRepeat.setChecked(!pmRepeat.checked());
    if (!pmRepeat.checked() && pmSwitch.checked())
        pmSwitchClick(&pmSwitch);
    SettingsChanged = true;
}

void TMainForm::pmTrackPlayClick(MenuItem*)
{
    pmTrackPlay.setChecked(!pmTrackPlay.checked());
    pmTrackPlay_.setChecked(pmTrackPlay.checked());
    if (pmTrackPlay.checked() && pmSwitch.checked())
        pmSwitchClick(&pmSwitch);
    SettingsChanged = true;
}

void TMainForm::pmQueue_Click(MenuItem*)
{
    if (ListBusy)
        return;
    if (library::ToggleQueue(*this, PlayHost(), MList.ItemIndex()))
        SettingsChanged = true;
}

void TMainForm::pmMute_Click(MenuItem*) { ChangeVolume(0); }

void TMainForm::pmPlayEnter_Click(MenuItem*)
{
    if (ListBusy || Connecting)
        return;
    const int sel = MList.ItemIndex();
    if (sel < 0)
        return;
    NextIndex = sel;
    PlaySelected();
}
