// The playing state and the commands that change it: start an entry, play the selection, stop,
// go on after a track, pause and resume, next, next playlist, the play modes and the queue.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "engine/stream_open.h"
#include "lang/language_table.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"
#include "presentation/label_buttons.h"
#include "settings/form/options_form.h"
#include "shell/form/hand_over.h"
#include "shell/test_trace.h"

#include <QFileInfo>

#include <cmath>

void TMainForm::PlayIndex()
{
    if (!Running)
        return;
    AbandonConnect();
    if (!MList.Selected()) {
        MList.SetItemIndex(NextIndex);
    }
    if (Options.savePosition || (UiReady && MList.ItemIndex() != CurrentIndex))
        SettingsChanged = true;
    ListItem* row = MList.Item(NextIndex);
    if (!row)
        return;
    CurrentTitle = library::StripRatingMarker(row->Caption);
    const QString path = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
    PlayingListIndex = ListIndex;
    PlayAsked asked;
    asked.back = SteppingBack;
    asked.atStart = !UiReady;
    Start(NextIndex, path, library::GetFileKind(path, Kinds));
    IsUrl = platform::IsAddress(CurrentPath);
    // A file that cannot be found now (its drive is not mounted) keeps its row, shown as missing;
    // the list plays on past it without trying it. One the user picked is tried and reported.
    const bool missing = !IsUrl && !platform::IsRegularFile(library::EntryFile(*this, CurrentPath));
    if (row->Missing != missing) {
        row->Missing = missing;
        RedrawAll();
    }
    if (missing && !PlayingPick) {
        shell::TestTrace(QStringLiteral("Missing ") + CurrentPath);
        GoPastFailedEntry(asked.back);
        return;
    }

    if (IsUrl) {
        Connecting = true;
        if (PlayStarted) {
            ShowStoppedState();
            asked.stoppedShown = true;
        }
        if (Form1 && Form1->isVisible()) {
            ShowListControls();
            Connecting = false;
            return;
        }
        setWindowTitle(engine::ConnectingText(UiLang));
    }
    Position = 0;
    Gauge1.setBounds(lbProgress.Left(), Gauge1.Top(), Gauge1.Width(), Gauge1.Height());
    OpenStream([this, asked] { PlayOpened(asked); });
}

void TMainForm::PlayOpened(const PlayAsked& asked)
{
    if (MListPanel.visible())
        UpdateThumb(&MList);
    Connecting = false;
    if (OpenError != engine::oeNone) {
        ReportPlayError(asked.atStart);
        // The failed entry stays current (not the one before it), so that going on by itself, with
        // Next or with Previous moves past it instead of trying it again.
        GoPastFailedEntry(asked.back);
        return;
    }
    FailedOpens = 0;
    pmSelLrc.setVisible(pmLrc.checked() && !VideoMode);
    // a new entry always plays: a pause mark left from the former one goes
    const bool wasPaused = IsPaused();
    SetPaused(false);
    if (!PlayStarted)
        PlayStarted = true;
    if (asked.stoppedShown || wasPaused)
        UpdatePlayButton();
    pmVision.setCaption(
        VideoMode ? lang::MessageText(lang::Message::Video, UiLang)
                  : lang::TableText(lang::TextWindow::Main, pmVision.Name, lang::TextProperty::Caption, UiLang));
    UpdateAppTitle();
    setWindowTitle(CurrentTitle);  // the application title is the window's title here
    UpdateTrayTip();
    {
        metadata::TStreamInfo tags;
        ReadTagInfo(CurrentPath, tags);
        SetNowTags(tags.Album, tags.Artist, tags.Title, CurrentKind == platform::fkCueTrack);
    }
    UpdateNowPlayingInfo();
    if (!LyricsLoaded)
        LoadLyrics(true);
    SecondTick = 0;
    WakePositionTicker();
    StreamOpen = true;
    lbTitle.setCaption(CurrentTitle);
    if (pmShowCover.checked()) {
        CoverSearchNeeded = true;
        if (isVisible() || (!UiReady && StartMode() == smNormal)) {
            if (!(Form1 && Form1->cbByDir.checked()))
                ScanCoverFolder(false);
            FindCover();
        }
    }
    if (RadioPaused())
        ClearRadioPause();
    shell::TestTrace(QStringLiteral("Play ") + CurrentPath);
}

void TMainForm::PlaySelected()
{
    FailedOpens = 0;  // the user's pick starts a new round of tries
    const bool wasIdle = !StreamOpen || IsPaused();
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
        library::ChooseNextIndex(*this, *this);
        UserPicked = false;
    }
    PlayingPick = UiReady;  // the start's own auto play is no pick of the user's
    PlayIndex();
    PlayingPick = false;
    if (StreamOpen) {
        if (wasIdle) {
            SetPaused(false);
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
    ApplyDeferredRename();
    AudioStreamOpen = false;
    VideoMode = false;
    lbMove.ShowHint = false;
    SetTrackLength(0);
    Gauge1.setVisible(false);
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    lbProgress.Hint.clear();
    CueTrackStart = 0;
    CueStartUnits = 0;
    CueEndUnits = -1;
    CueFollower = -1;
    LengthGuessed = false;
    ClearNowTags();
    ClearLyricState();
    ResetLyricCandidate();
}

library::PlayModes TMainForm::PlayModesSet()
{
    const bool timedAction = (Form1 && Form1->cbMinutes.checked()) || AutoExecuteArmed();
    library::PlayModes m;
    m.repeat = pmRepeat.checked();
    m.trackPlay = pmTrackPlay.checked();
    m.autoStop = pmAutoShut.checked() && !timedAction;
    m.switchLists = CountedPlaylists() > 1 && (pmSwitch.checked() || pmRadio.checked());
    m.temporaryList = ListMode == library::lmTemporary;
    return m;
}

void TMainForm::AdvanceAfterTrack()
{
    AdvanceAfterTrack(Player::Advance(PlayModesSet(), *this));
}

void TMainForm::AdvanceAfterTrack(library::AfterTrack decided)
{
    using library::AfterTrack;
    switch (decided) {
    case AfterTrack::Restart:
        if (ListOrderPos >= 0 && ListOrderPos < int(ListOrder.size()) && ListOrder[size_t(ListOrderPos)] != ListIndex)
            for (size_t j = 0; j < ListOrder.size(); ++j)
                if (ListOrder[j] == ListIndex) {
                    ListOrder[j] = ListOrder[size_t(ListOrderPos)];
                    ListOrder[size_t(ListOrderPos)] = ListIndex;
                    break;
                }
        PlayingListIndex = ListIndex;
        [[fallthrough]];
    case AfterTrack::Play:
        if (PlayStarted)
            PlayIndex();
        return;
    case AfterTrack::AutoStop: AutoShutLength = -1; [[fallthrough]];
    case AfterTrack::Stop: ShowStoppedState(); return;
    case AfterTrack::Close:
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    case AfterTrack::NextList:
        PlayingListIndex = -1;
        SelectNextPlaylist();
        return;
    }
}

void TMainForm::PlayStateChanged(library::PlayChange what)
{
    switch (what) {
    case library::PlayChange::Started:
        if (!InPlaceEditing)
            ScrollIntoView(&MList, CurrentIndex);
        break;
    case library::PlayChange::Selected: MList.SetItemIndex(NextIndex); break;
    }
}

void TMainForm::UpdatePlayButton()
{
    Step("UpdatePlayButton");
    WakePositionTicker();
    if (!PlayStarted)
        return;
    // the key menu's item holds both states' texts
    const QString text = StreamOpen && !IsPaused() ? pmPlay_.Hint : pmPlay_.Caption;
    l_play.Hint = text;
    pmPlay.setCaption(text);
    pmPlay___.setCaption(text);
    SidebarRepaint = true;
    BottomRepaint = true;
    RedrawAll();
    MediaStateChanged();
}

int TMainForm::CountedPlaylists()
{
    const int lists = ListView1.Count();
    if (lists == 2 && (library::SubItem(ListView1.Item(0), library::psFile).isEmpty()
                       || library::SubItem(ListView1.Item(1), library::psFile).isEmpty()))
        return 1;
    return lists;
}

void TMainForm::pmNextLs_Click(MenuItem*)
{
    if (ListBusy || InPlaceEditing)
        return;
    if (CountedPlaylists() <= 1)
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
        library::PlayModes modes = PlayModesSet();
        modes.switchLists = true;  // more than one list counted above
        AdvanceAfterTrack(Player::Next(modes, *this));
        if (IsPaused()) {
            SetPaused(false);
            UpdatePlayButton();
        }
    } else {
        SelectNextPlaylist();
    }
}

void TMainForm::pmRandomClick(MenuItem*)
{
    Step("pmRandomClick");
    presentation::SwapStateText(r_random);  // the start too shows the stored order on the button
    if (!UiReady)
        return;
    pmRandom.setChecked(!pmRandom.checked());
    pmRandom_.setChecked(pmRandom.checked());
    if (pmRandom.checked())
        library::InitPlaylistShuffle(*this);
    else
        ListOrderPos = -1;
    if (MList.Count() > 0 && (!StreamOpen || PlayingItem)) {
        library::ClearQueue(*this, *this);
        if (pmRandom.checked())
            library::ResetPlayOrder(*this, *this);
        else
            OrderPos = -1;
    }
    SetPopupOpen(false);
    SettingsChanged = true;
    MediaStateChanged();
}

void TMainForm::pmRepeatClick(MenuItem*)
{
    pmRepeat.setChecked(!pmRepeat.checked());
    if (!pmRepeat.checked() && pmSwitch.checked())
        pmSwitchClick(&pmSwitch);
    SettingsChanged = true;
    MediaStateChanged();
}

void TMainForm::pmTrackPlayClick(MenuItem*)
{
    pmTrackPlay.setChecked(!pmTrackPlay.checked());
    pmTrackPlay_.setChecked(pmTrackPlay.checked());
    if (pmTrackPlay.checked() && pmSwitch.checked())
        pmSwitchClick(&pmSwitch);
    SettingsChanged = true;
    MediaStateChanged();
}

void TMainForm::pmQueue_Click(MenuItem*)
{
    if (ListBusy)
        return;
    if (library::ToggleQueue(*this, *this, MList.ItemIndex()))
        SettingsChanged = true;
}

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

void TMainForm::BindPlayModeCommands()
{
    pmNextLs_.OnClick = [this](MenuItem* s) { pmNextLs_Click(s); };
    pmRandom.OnClick = pmRandom_.OnClick = [this](MenuItem* s) { pmRandomClick(s); };
    pmRepeat.OnClick = [this](MenuItem* s) { pmRepeatClick(s); };
    pmTrackPlay.OnClick = pmTrackPlay_.OnClick = [this](MenuItem* s) { pmTrackPlayClick(s); };
    pmQueue_.OnClick = [this](MenuItem* s) { pmQueue_Click(s); };
    pmPlayEnter_.OnClick = [this](MenuItem* s) { pmPlayEnter_Click(s); };
}

void TMainForm::GoPastFailedEntry(bool back)
{
    // each entry of the list fails at most once in a row; then the player stays stopped
    if (++FailedOpens >= MList.Count() || ListMode == library::lmTemporary) {
        FailedOpens = 0;
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, back] {
            // a file handed over meanwhile is what plays next, not the entry after the failed one
            if (StreamOpen || !Running || !PlayingItem || ListBusy || GroupingBusy || InPlaceEditing
                || shell::HandOverWaiting())
                return;
            if (back && !CanStepBack())
                return;
            // as if the failed entry had played: the list goes on from it in the same direction
            PlayStarted = true;
            SteppingBack = back;  // the next entry failing too is passed the same way
            AdvanceAfterTrack(Player::PastFailed(PlayModesSet(), back, *this));
            SteppingBack = false;
            UpdatePlayButton();
        },
        Qt::QueuedConnection);
}

int TMainForm::CueFollowerRow(qint64* followerEnd) const
{
    if (CurrentKind != library::fkCueTrack || CueEndUnits < 0 || !PlayingItem || !Form1)
        return -1;
    const TForm1& o = *Form1;
    // only a channel played straight to the output: through the mixer or effects each entry has its own
    if (engine_form::RouteOf(engine_form::ItemType(*this, OpenOutputItem)).kind.viaMixer || o.cbVST.checked()
        || o.cbWadsp.checked() || DShowChannel)
        return -1;
    // the row AdvanceAfterTrack takes, where nothing but the order decides it
    if (pmRandom.checked() || pmTrackPlay.checked() || QueueLength > 0 || QueueFinished || pmAutoShut.checked()
        || NextIndex != CurrentIndex)
        return -1;
    const int count = MList.Count();
    int next = -1;
    if (OrderPos >= 0)
        next = OrderPos + 1 < count && OrderPos + 1 < int(PlayOrder.size()) ? PlayOrder[size_t(OrderPos + 1)] : -1;
    else
        next = CurrentIndex + 1 < count ? CurrentIndex + 1 : -1;
    const ListItem* row = next >= 0 ? MList.Item(next) : nullptr;
    if (!row)
        return -1;
    const engine::CueSpan here = engine::ParseCueSpan(CurrentPath);
    const engine::CueSpan there
        = engine::ParseCueSpan(library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation)));
    if (!there.valid || !here.valid || there.audioPath != here.audioPath || there.startUnits != CueEndUnits
        || there.endUnits <= there.startUnits)
        return -1;
    if (followerEnd)
        *followerEnd = there.endUnits;
    return next;
}

void TMainForm::FollowCueTrackEnd()
{
    if (!SourceStream || CurrentKind != library::fkCueTrack)
        return;
    qint64 end = CueEndUnits;
    CueFollower = CueFollowerRow(&end);
    // an end at the file's length as the list knows it (whole tenths) plays to the last sample
    const double length
        = audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetLength(SourceStream, audio::POS_BYTE));
    const qint64 fileEnd = qint64(std::floor(length * 10)) * platform::kCueUnitsPerTenth;
    const bool toTheEnd = end < 0 || (length > 0 && end >= fileEnd);
    audio::ChannelSetPosition(
        SourceStream,
        toTheEnd ? audio::QWORD(-1)
                 : audio::ChannelSeconds2Bytes(SourceStream, double(end) / platform::kCueUnitsPerSecond),
        audio::POS_END);
}

void TMainForm::HoldChannelForFollower()
{
    if (CueFollower < 0 || CueFollower != CueFollowerRow()
        || audio::ChannelIsActive(SourceStream) != audio::ACTIVE_PLAYING)
        return;
    Held.channel = SourceStream;
    Held.row = CueFollower;
    Held.file = engine::ParseCueSpan(CurrentPath).audioPath;
    Held.endUnits = CueEndUnits;
    Held.eq = EqFxHandles;
    SourceStream = 0;  // the stop leaves it playing
}

void TMainForm::ReleaseHeldChannel()
{
    if (Held.channel)
        audio::ChannelFree(Held.channel);
    Held = {};
}
