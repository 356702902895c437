// The painted window's glue: the back buffer, region painting and the layout, fed to the pure
// painter (presentation/painter.h) through one plain state built from the window.
#include "shell/form/main_form.h"

#include "library/cue_sheet.h"
#include "library/track_rows.h"
#include "platform/runtime.h"
#include "presentation/form/backdrop_form.h"
#include "presentation/view_modes.h"
#include "settings/form/options_form.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>

void TMainForm::RecreateBackBuffer()
{
    Step("RecreateBackBuffer");
    // A true result from ReloadCoverForBackBuffer ends the call here, before the buffer is sized.
    if (ReloadCoverForBackBuffer())
        return;
    const int w = width();
    // Maximized or full screen the buffer takes the window's height; otherwise the stored
    // NormalClientHeight.
    const int h = (pmMaximize.checked() || pmFullScr.checked()) ? height() : NormalClientHeight;
    // The buffer is remade only when missing or of another size, so repeated calls at one size
    // keep its pixels.
    if (BackBuffer.isNull() || BackBuffer.width() != w || BackBuffer.height() != h) {
        BackBuffer = presentation::NewBackBuffer(w, h);
        update();  // a new buffer shows whole, not only the parts painted into it next
        PlaceBackdropForm();
    }
    // Before the UI is ready only the buffer is sized; no layout runs.
    if (!UiReady)
        return;
    if (VisPanel.visible()) {
        // the vision view keeps its strip across the window: only the bottom buttons follow the size
        SpanProgressStrip();
        PlaceBottomButtons();
    } else {
        ArrangeLayout();
    }
}

void TMainForm::SpanProgressStrip()
{
    Geometry.CW = width();
    Geometry.CH = height();
    // The strip keeps its height and spans the whole width from the top-left corner.
    Geometry.lbProgress = QRect(0, 0, width(), Geometry.lbProgress.height());
    lbProgress.Bounds = Geometry.lbProgress;
}

void TMainForm::FitTitleWidth()
{
    Step("FitTitleWidth");
    // The margin is five units of UiScale through RoundEven; with an empty time caption the title
    // runs to the strip's width less that margin.
    const int margin = presentation::RoundEven(UiScale * 5);
    // the title stops before the time, a sample's width off it
    const int width = lbTime.Caption.isEmpty()
                          ? Geometry.lbProgress.width() - margin
                          : lbTime.Left() - lbTitle.Left() - margin
                                - int(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("tx")));
    lbTitle.setBounds(lbTitle.Left(), lbTitle.Top(), width, lbTitle.Height());
}

void TMainForm::RedrawAll()
{
    Step("RedrawAll");
    if (!UiReady)
        return;
    // A paint held back during a move or size is released once tracking has ended, so this redraw
    // goes through.
    if (!WindowTracking())
        PaintHeld = false;
    // Both flags make the FormPaint below include the sidebar and bottom regions; FormPaint clears
    // them afterwards.
    SidebarRepaint = true;
    BottomRepaint = true;
    FormPaint();
    // The lists are painted only while their panel is visible, the playlists first.
    if (MListPanel.visible()) {
        if (pnList.visible())
            MListCustomDraw(&ListView1);
        if (MList.visible())
            MListCustomDraw(&MList);
    }
}

void TMainForm::ComputeListMetrics()
{
    RowHeight = presentation::RowHeightFor(UiScale);
    const QFont f = font();
    // The font height is passed negative: the pixel size when one is set, else the metric height.
    const int fontHeight = -(f.pixelSize() > 0 ? f.pixelSize() : int(QFontMetricsF(f).height()));
    RowTextOffset = presentation::TextOffsetIn(fontHeight, RowHeight);
    TitleTextOffset = presentation::TextOffsetIn(fontHeight, Geometry.lbProgress.height());
    // The duration column is the width of "00:00" plus 7 pixels.
    DurationWidth = int(QFontMetricsF(f).horizontalAdvance(QStringLiteral("00:00"))) + 7;
    // Geometry keeps the same row height so the layout and the painter agree.
    Geometry.RowHeight = RowHeight;
}

void TMainForm::ArrangeLayout()
{
    presentation::Layout& g = Geometry;
    g.CW = width();
    g.CH = height();
    g.UiScale = UiScale;
    g.RowHeight = RowHeight;
    g.ScrollBarWidth = ScrollBarWidth;
    g.TrackCount = MList.Count();
    g.PlaylistCount = ListView1.Count();
    g.modes.sidebar = pmWin8.checked();
    g.modes.compact = pmMini_.checked();
    g.modes.allInOne = pmAllInOne.checked();
    g.modes.lrcPanel = pmLrcPanel.checked();
    g.modes.showCover = pmShowCover.checked();
    g.modes.listVisible = MList.visible();
    g.modes.listPanelVisible = MListPanel.visible();
    g.modes.playlistsShown = PlaylistsShown();
    g.modes.buttonsVisible = l_next.visible();
    // Option flags are copied only while the dialog exists; otherwise Geometry keeps the values
    // last set.
    if (Form1) {
        g.modes.cbList = Options.listPanel.shown;
        g.modes.win10 = Options.win10.shown;
        g.modes.doubanFm = Options.doubanFm.shown;
        g.modes.airplay = Options.airplay.shown;
        g.modes.cbLrcPanel = Options.lrcPanel.shown;
        g.modes.ratio = Form1->cbRatio.checked();
        g.modes.leftRight = Form1->cbLeftRight.checked();
        g.modes.microResize = Options.microResize;
    }
    g.lbAbout.setWidth(int(QFontMetricsF(font()).horizontalAdvance(lbAbout.Caption)) + 1);
    LayoutSidebarButtons();
    // The pure layout runs on the filled Geometry; its rectangles are then copied back to the
    // painted labels and panels.
    presentation::ArrangeLayout(g);
    lbProgress.Bounds = g.lbProgress;
    MListPanel.Bounds = g.MListPanel;
    pnList.Bounds = g.pnList;
    pnList.setVisible(g.pnListVisible);
    l_prev.Bounds = g.l_prev;
    l_play.Bounds = g.l_play;
    l_next.Bounds = g.l_next;
    l_stop.Bounds = g.l_stop;
    LyricsRect = g.LyricsRect;
    // finding is offered where the list is too long to see at once
    pmFind.setVisible(pmNewlist.visible() && g.trackScrollMarks);
    UpdateCoverRect();
    lbTitle.setBounds(presentation::RoundEven(2 * UiScale) + g.lbProgress.height(), 0, lbTitle.Width(),
                      g.lbProgress.height());
    pmWin8.setVisible(g.sidebarItemVisible);
    pmFind.setVisible(pmNewlist.visible() && g.trackScrollMarks);
    // With the playlists shown their selection is scrolled into view, and a pending first paint is
    // done here once the UI is ready.
    if (pnList.visible()) {
        ScrollIntoView(&ListView1, ListView1.ItemIndex());
        if (PlaylistsAwaitRefresh()) {  // the playlists wait for their first paint
            ClearPlaylistsRefresh();
            if (UiReady)
                MListCustomDraw(&ListView1);
        }
    }
    if (MList.Selected())
        ScrollIntoView(&MList, MList.ItemIndex());
    // Thumbs are updated last, after any scrolling above has changed TopIndex.
    UpdateThumb(&MList);
    UpdateThumb(&ListView1);
}

int TMainForm::VisibleRows(const ListView& list) const
{
    // whole rows only: a row cut by the list's bottom edge counts as out of view
    const int inner = &list == &ListView1 ? Geometry.ListView1.height() - 2 : Geometry.MList.height() - 4;
    // Example: a track list 104 high with rows of 20 gives (104 - 4) / 20 = 5 rows; the playlists
    // lose 2 pixels instead of 4, and at least one row is returned even for a zero height or row
    // height.
    return std::max(inner / std::max(RowHeight, 1), 1);
}

void TMainForm::ScrollIntoView(ListView* list, int row)
{
    // Null lists and rows outside 0 to Count() - 1 are ignored.
    if (!list || row < 0 || row >= list->Count())
        return;
    const int top = presentation::TopIndexShowing(list->TopIndex, row, VisibleRows(*list), list->Count());
    // Only a changed TopIndex redraws the list.
    if (top != list->TopIndex) {
        list->TopIndex = top;
        if (UiReady)
            MListCustomDraw(list);
    }
}

presentation::PaintState TMainForm::MakePaintState() const
{
    presentation::PaintState s;
    // Geometry is copied, but the visibility flags are read from the widgets now rather than taken
    // from the last ArrangeLayout.
    s.geo = Geometry;
    s.geo.modes.listVisible = MList.visible();
    s.geo.modes.listPanelVisible = MListPanel.visible();
    s.geo.pnListVisible = pnList.visible();
    s.RowTextOffset = RowTextOffset;
    s.TitleTextOffset = TitleTextOffset;
    s.DurationWidth = DurationWidth;
    s.TextWidthExcess = TextWidthExcess;
    s.TextLeadOffset = TextLeadOffset;
    s.font = font();
    s.ViewMode = ViewMode;
    s.palette = CurrentPalette();
    s.LowMinimumAlpha = LowMinimumAlpha;
    s.appActive = AppActive;
    // Without the dialog its settings keep PaintState's defaults.
    if (Form1) {
        s.highlightEnabled = Form1->cbHighlightEnabled.checked();
        s.formFitTag = CoverFit();
        s.roundRect = Form1->cbRoundRect.checked();
        s.incList = Form1->cbIncList.checked();
        s.alignment = Form1->Alignment();
        s.SliderTrans1 = Form1->SliderTrans1.position();
        s.SliderTrans2 = Form1->SliderTrans2.position();
        s.SliderImgBlur = Form1->SliderImgBlur.position();
    }
    s.picture = WallpaperBitmap.isNull() ? nullptr : &WallpaperBitmap;
    s.blurred = BlurredWallpaperBitmap.isNull() ? nullptr : &BlurredWallpaperBitmap;
    s.coverShown = CoverShown;
    s.animatedCoverShown = AnimatedCoverShown;
    s.CoverRect = CoverRect;
    s.mini = pmMini.checked();
    s.minimalist = pmMinimalist.checked();
    s.desktopLrc = pmDesktopLrc.checked();
    s.playingView = pmPlaying.checked();
    s.playingTag = NowPlayingChosen();
    s.tsForm = pmTsForm.checked();
    s.visPanelVisible = VisPanel.visible();
    s.VisMode = VisMode;
    // The spectrum bitmap comes first, then a non-empty video frame in video mode, then a running
    // visualisation's frame; otherwise no picture.
    s.visBitmap = SpectrumActive                       ? &Spectrum.VisBitmap
                  : VideoMode && !VideoFrame.isNull() ? &VideoFrame
                  : VisRunning && !VisFrame.isNull()  ? &VisFrame
                                                      : nullptr;
    // only the built-in spectrogram keeps its rows as a ring
    s.visRowShift = SpectrumActive ? Spectrum.RowShift() : 0;
    s.visScrollRows = SpectrumActive ? Spectrum.ScrollRows() : 0;
    s.visComposed = SpectrumActive ? Spectrum.Composed() : nullptr;
    s.backdrop = BackdropForm ? BackdropForm->Layer() : nullptr;
    // the frame marks a window pushed off the work area
    s.offScreen = !ClientOnScreen().adjusted(2, 2, -2, -2).intersects(WorkArea());
    s.fullScreen = pmFullScr.checked();
    s.maximized = pmMaximize.checked();
    s.buttonsVisible = l_next.visible();
    s.ControlsShown = ControlsShown;
    s.StreamOpen = StreamOpen;
    s.PlayStarted = PlayStarted;
    s.Paused = IsPaused();
    s.gaugeVisible = Gauge1.visible();
    s.Gauge1 = Gauge1.Bounds;
    s.gaugeAVisible = Gauge1_.visible();
    s.GaugeA = Gauge1_.Bounds;
    s.gaugeBVisible = Gauge2_.visible();
    s.GaugeB = Gauge2_.Bounds;
    s.NowTitle = NowTitle;
    s.NowAlbumLine = NowAlbumLine;
    s.NowFormatLine = NowFormatLine;
    s.StartListPosition = PlayingRow + 1;  // where the entry stood in its list when it started
    s.FormatLabel = metadata::GetFormatLabel(CurrentPath);
    if (!NowArtist.isEmpty())
        s.NowArtist = NowArtist;
    for (Label* b : SidebarLabels())
        if (b->visible())
            s.sidebarButtons.push_back({b->Bounds, b->Caption});
    s.timeVisible = lbTime.visible();
    if (lbTime.visible())
        s.timeCaption = lbTime.Caption;
    s.lbTime = lbTime.Bounds;
    s.title = lbTitle.Caption;
    s.about = lbAbout.Caption;
    s.lbTitle = lbTitle.Bounds;
    s.CurrentTitle = CurrentTitle;
    s.lyricsShown = pmLrc.checked();
    s.LyricsLoaded = LyricsLoaded;
    s.LyricLines = LyricLines;
    s.LyricLine = LyricLine;
    s.lyricOffset = LyricChange.Offset(platform::TickCount());
    s.ListBusy = ListBusy;
    s.CurrentIndex = CurrentIndex;
    // only an open stream has a playing row: a row that failed to open keeps its own caption
    s.playingRow = StreamOpen && PlayingItem && PlayingItem->Owner() == &MList ? PlayingItem->Index() : -1;
    s.playingSelected = PlayingItem && PlayingItem->Selected();
    s.inPlaceEditing = InPlaceEditing;
    // the editors' rows follow from their tops inside their list, as the painter asks for them
    for (int e = 0; e < 2; ++e) {
        const QLineEdit* ed = e == 0 ? TitleEditor : AlbumEditor;
        if (!ed || ed->isHidden())
            continue;
        presentation::RenameEditor& r = s.editors[e];
        r.visible = true;
        // Only the title editor can sit in the playlists.
        r.inPlaylists = e == 0 && TitleEditorList == &ListView1;
        const ListView& list = r.inPlaylists ? ListView1 : MList;
        const QRect inner = r.inPlaylists ? s.geo.pnList : s.geo.pnRect;
        const int listTop = s.geo.MListPanel.top() + s.geo.MList.top() + 2;
        const int dy = ed->y() - listTop;
        // The division rounds down for editors above the list: with rows of 20 and TopIndex 10, dy
        // 45 gives row 12, dy -1 and -20 give 9, dy -21 gives 8.
        r.row = list.TopIndex + (dy >= 0 ? dy / std::max(RowHeight, 1) : -1 - (-dy - 1) / std::max(RowHeight, 1));
        r.left = ed->x() - (s.geo.MListPanel.left() + inner.left());
        r.width = ed->width();
        r.text = ed->text();
        r.textOffset = EditorTextOffset[e];
        r.focused = ed->hasFocus();
        r.caret = ed->cursorPosition();
        // With no selection the selection starts at the caret with length 0.
        r.selStart = ed->hasSelectedText() ? ed->selectionStart() : r.caret;
        r.selLength = ed->hasSelectedText() ? int(ed->selectedText().size()) : 0;
    }

    // only the rows that can show are handed over
    const int fit = (s.geo.MList.height() - 4) / std::max(s.geo.RowHeight, 1) + 1;
    // Example for fit: a track list 104 high with rows of 20 hands over (104 - 4) / 20 + 1 = 6
    // rows, the last one cut by the bottom edge; the playlists use the same count.
    auto rows = [fit](const ListView& list, bool tracks, std::vector<presentation::ListRow>& out) {
        // TopIndex is clamped into the list, to 0 when it is empty, where the loop then adds no
        // rows.
        const int top = std::clamp(list.TopIndex, 0, std::max(list.Count() - 1, 0));
        for (int i = top; i < list.Count() && i < top + fit; ++i) {
            const ListItem* item = list.Item(i);
            presentation::ListRow r;
            r.text = library::ConvertRatingMarker(library::MoveRatingMarker(item->Caption, true, false));
            if (tracks) {
                // A track's queue mark is put before its caption.
                const QString queue = library::SubItem(item, library::tsQueueMark);
                if (!queue.isEmpty())
                    r.text = queue + r.text;
                r.duration = library::SubItem(item, library::tsLengthText);
            }
            r.selected = item->Selected();
            r.examinedForCueSheet = library::IsExaminedForCueSheet(item);
            r.missing = item->Missing;
            out.push_back(r);
        }
        // The first row handed over is returned and stored as trackTop or playlistTop.
        return top;
    };
    // the scroll-bar thumbs: from the list's window to the painter's panel and region coordinates
    auto thumb = [&s](const QRect& t, const QRect& inner, const QRect& list, presentation::ScrollThumb& out) {
        out.visible = !t.isEmpty();
        // The thumb's top moves from list to panel coordinates by adding the panel's and the
        // list's tops; the two left edges sit the scroll-bar width and 1 pixel inside the panel's
        // right edge.
        out.top = inner.top() + list.top() + t.top();
        out.bottom = out.top + t.height();
        out.st2Left = inner.width() - s.geo.ScrollBarWidth;
        out.st4Left = inner.width() - 1;
    };
    thumb(MListThumbRect, s.geo.pnRect, s.geo.MList, s.trackThumb);
    thumb(PlaylistsThumbRect, s.geo.pnList, s.geo.ListView1, s.playlistThumb);
    s.trackTop = rows(MList, true, s.trackRows);
    s.playlistTop = rows(ListView1, false, s.playlistRows);
    return s;
}

bool TMainForm::PaintHeldForMove()
{
    // a move or size in progress paints nothing; the move's end repaints what it held back
    if (WindowTracking())
        PaintHeld = true;
    // PaintHeld stays set until a RedrawAll sees tracking over.
    return WindowTracking();
}

void TMainForm::QueueFormPaint()
{
    // Calls made before the event loop runs share one queued FormPaint.
    if (FormPaintQueued)
        return;
    FormPaintQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FormPaintQueued = false;
            FormPaint();
        },
        Qt::QueuedConnection);
}

bool TMainForm::PaintAllowed()
{
    if (!LayeredMode || !UiReady || PaintHeldForMove())
        return false;
    // The store is checked before the buffer, and a missing buffer is made on demand.
    CheckBackBufferStore();
    if (BackBuffer.isNull())
        RecreateBackBuffer();
    return true;
}

std::vector<int> TMainForm::PaintRegionWith(const presentation::PaintState& s, const QRect& rect, int part)
{
    presentation::PaintResult r = presentation::PaintRegion(BackBuffer, s, rect, part);
    // what reaches the screen is what the painter wrote, which can reach beyond the rectangle asked for
    KeepCoverOverlay(r.touched);
    ShowPainted(r.touched);
    // The rows that still need a CUE check are passed back to the caller.
    return std::move(r.rowsToExamine);
}

void TMainForm::PaintRegion(const QRect& rect, int part)
{
    if (PaintAllowed())
        ExaminePaintedRows(PaintRegionWith(MakePaintState(), rect, part));
}

void TMainForm::FormPaint()
{
    if (!LayeredMode || !UiReady || PaintHeldForMove())
        return;
    // a new lyric line moves the panel's lines in timed steps; this paint shows the first
    if (LyricLine != PrevLyricLine && pmLrc.checked() && pmLrcPanel.checked())
        StartLyricChange();
    if (!PaintAllowed())
        return;
    // one state for every region; rows found to hold a CUE sheet are examined once all are painted,
    // as an import changes the list and repaints it whole
    const presentation::PaintState s = MakePaintState();
    std::vector<int> examine;
    for (const presentation::RegionPaint& r : presentation::FormPaintRegions(s, SidebarRepaint, BottomRepaint)) {
        const std::vector<int> rows = PaintRegionWith(s, r.rect, r.part);
        examine.insert(examine.end(), rows.begin(), rows.end());
    }
    // The flags are cleared only after every region has been painted, since the region list was
    // built from them.
    SidebarRepaint = false;
    BottomRepaint = false;
    ExaminePaintedRows(examine);
}

void TMainForm::MListCustomDraw(ListView* sender)
{
    if (!UiReady || PaintHeldForMove())
        return;
    if (!ListDrag.active())  // a dragged thumb is placed by the drag
        RefreshThumbRect(*sender);
    // The thumb rectangle is refreshed even when painting is not allowed, so it stays current.
    if (!PaintAllowed())
        return;
    const presentation::PaintState s = MakePaintState();
    const presentation::RegionPaint r = presentation::ListRegion(s, sender == &ListView1);
    // A list region with nothing to paint makes no paint call.
    if (r.part != presentation::kPaintNothing)
        ExaminePaintedRows(PaintRegionWith(s, r.rect, r.part));
}

void TMainForm::ExaminePaintedRows(const std::vector<int>& rows)
{
    // No rows are examined while the list is busy.
    if (rows.empty() || ListBusy)
        return;
    for (int index : rows) {
        ListItem* row = MList.Item(index);
        // Null and already examined rows are skipped; the first row whose examination succeeds
        // ends the loop, as the RedrawAll it triggers reports the painted rows again.
        if (row && !library::IsExaminedForCueSheet(row) && ExamineRowForEmbeddedCue(row)) {
            RedrawAll();  // the grouping that follows an import repaints the list
            return;
        }
    }
}

void TMainForm::ShowStoppedState()
{
    Step("ShowStoppedState");
    Position = 0;
    Gauge1.setVisible(false);
    QueueFinished = false;
    if (MList.Count() > 0) {
        // the playing row takes the selection when none is left, or when a new entry replaces another
        const int playing = PlayingItem && PlayingItem->Owner() == &MList ? PlayingItem->Index() : -1;
        // The playing row in MList takes the selection when none is selected, or while connecting
        // when the selection differs from CurrentIndex.
        if (playing >= 0 && (!MList.Selected() || (Connecting && MList.ItemIndex() != CurrentIndex)))
            MList.SetItemIndex(playing);
        if (MList.Selected()) {
            // NextIndex follows the selection, which is scrolled into view.
            NextIndex = MList.ItemIndex();
            ScrollIntoView(&MList, NextIndex);
            UpdateThumb(&MList);
        }
    }
    lbTitle.setCaption(lbAbout.Caption);
    if (CoverShown) {
        CoverShown = false;
        // In the image view mode, outside compact mode, pmChSkinClick runs once the cover is gone.
        if (ViewMode == presentation::kImageViewMode && !pmMini_.checked())
            pmChSkinClick(nullptr);
    }
    // A paused player is unpaused; otherwise only the play button is updated.
    if (IsPaused())
        SetPaused(false);
    else
        UpdatePlayButton();
    PlayStarted = false;
    // A running plugin is stopped through the dialog's stop-button handler.
    if (Form1 && Form1->AnyPluginRunning())
        Form1->btnStopClick(nullptr);
    // Compact mode hides and clears the time; otherwise a visible list panel is redrawn, or the
    // list layout is shown.
    if (pmMini_.checked()) {
        lbTime.setVisible(false);
        lbTime.setCaption(QString());
    } else if (MListPanel.visible()) {
        RedrawAll();
    } else {
        ShowListLayout();
    }
    lbProgress.Hint.clear();
    pmSelLrc.setVisible(false);
    // The lyric captions come from the items' hints: with lyrics on both take their own hint,
    // otherwise r2_sellrc takes r_lrc's.
    if (pmLrc.checked()) {
        pmSelLrc.setCaption(pmSelLrc.Hint);
        r2_sellrc.setCaption(r2_sellrc.Hint);
    } else {
        r2_sellrc.setCaption(r_lrc.Hint);
    }
    if (pmWin8.checked())
        SidebarRepaint = true;
    if (Form1)
        Form1->cbDSDNative.setEnabled(Form1->DsdNativeOffered());
    pmVision.setVisible(false);
    pmEQ.setVisible(true);
    // The bottom region is repainted once all labels above are set, then the title and tray tip
    // show the about caption.
    BottomRepaint = true;
    FormPaint();
    setWindowTitle(lbAbout.Caption);
    SetTrayTip(lbAbout.Caption);
}
