// The window's cover choice: the picture embedded in the playing file, else a picture of its folder,
// else a download by the search plug-in; loading it, and fitting the window to it.
#include "shell/form/main_form.h"

#include "library/track_rows.h"
#include "metadata/tag_access.h"
#include "metadata/form/versefind_calls.h"
#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "presentation/cover_decode.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QFileInfo>
#include <QScreen>

namespace {

// The playing file: a CUE reference stands for its file.
QString TrackFile(const QString& location) { return metadata::TrimText(platform::LocationFile(location)); }

}  // namespace

// Forgets the decoded cover in full (still image, animated flag, stream bytes and whether the
// animation was shown) after stopping the animator. Callers run it before switching source, so
// that LoadCoverImage finds CoverImage null and reads again.
void TMainForm::DropCoverImage()
{
    StopCoverAnimator();
    CoverImage = QImage();
    CoverImageAnimated = false;
    CoverStream.clear();
    AnimatedCoverShown = false;
}

void TMainForm::StartCoverDecode()
{
    // An empty key means there is nothing to read. A key equal to CoverDecoding means that read is
    // already running, so a second call for the same source starts no second task.
    const QString key = CoverDecodeKey();
    if (key.isEmpty() || key == CoverDecoding)
        return;
    CoverDecoding = key;
    // the picture is read at the largest size it can show at: covering the whole screen
    const QScreen* scr = screen();
    const QSize bound = scr ? scr->size() : QSize();
    struct Decoded {
        presentation::DecodedCover cover;
        QByteArray bytes;  // an embedded picture's own bytes, for the media controls
    };
    // Source and file are copied into the task, which runs off the window's thread and so reads
    // none of the form's members.
    const metadata::CoverDescriptor source = CoverSource;
    const QString file = BackgroundFile;
    platform::RunInBackground<Decoded>(
        [source, file, bound] {
            Decoded d;
            // An empty descriptor means a folder or wallpaper picture, decoded straight from its
            // file. Otherwise the track's embedded bytes are read first and kept for the media
            // controls.
            if (source.empty()) {
                d.cover = presentation::DecodeCoverFile(file, bound);
            } else {
                d.bytes = metadata::ReadCoverBytes(source);
                d.cover = presentation::DecodeCover(d.bytes, bound);
            }
            return d;
        },
        this,
        [this, key](Decoded d) {
            // CoverDecodeDone runs only when CoverDecodeEnded accepts the result for the key this
            // task was started with.
            if (CoverDecodeEnded(key, std::move(d.cover), std::move(d.bytes)))
                CoverDecodeDone();
        });
}

void TMainForm::CoverDecodeDone()
{
    Step("CoverDecodeDone");
    const bool embedded = !CoverSource.empty();
    LoadFittedCover();
    if (CoverImage.isNull()) {
        shell::TestTrace(QStringLiteral("CoverUnreadable ") + (embedded ? CoverSource.Path : BackgroundFile));
        CoverShown = false;
        // An unreadable embedded picture falls back to the folder. SkipEmbeddedCover makes
        // FindCover pass over the track's own picture, so it does not choose the same unreadable
        // one again, and it is reset right after.
        if (embedded) {
            // the folder's pictures, as for a file without a picture
            CoverSearchNeeded = true;
            SkipEmbeddedCover = true;
            FindCover();
            SkipEmbeddedCover = false;
        } else {
            RedrawAll();
        }
        return;
    }
    shell::TestTrace(QStringLiteral("CoverShown %1x%2").arg(CoverImage.width()).arg(CoverImage.height()));
    // Before the UI is ready the captions and redraw are skipped. MediaStateChanged runs either
    // way.
    if (UiReady) {
        UpdateViewCaptions();
        RedrawAll();
    }
    MediaStateChanged();
}

void TMainForm::FindCover()
{
    Step("FindCover");
    // CoverSearchNeeded gates each search and is cleared at once. Repeated calls do nothing until
    // a caller sets it again, as pmShowCoverClick, CoverOptionChanged, CoverDecodeDone and
    // WMCoverSearchDone do.
    if (!CoverSearchNeeded)
        return;
    CoverSearchNeeded = false;
    Step("FindCover");
    const QString track = TrackFile(CurrentPath);
    // Eligible means a local file (not an address) with an open stream, covers switched on and a
    // non-empty list. The embedded and folder pictures need it; the download below does not.
    const bool eligible = !platform::IsAddress(CurrentPath) && StreamOpen && pmShowCover.checked() && MList.Count() > 0;
    if (eligible && !SkipEmbeddedCover) {
        CoverSource = metadata::FindEmbeddedCover(CurrentPath);
        if (!CoverSource.empty()) {
            // The picture is read off the window's thread and shows when it is read; one that then
            // cannot be read gives way to the folder's pictures.
            DropCoverImage();
            // No folder picture stays beside the embedded source. LoadFittedCover then starts the
            // background read, and the picture shows when CoverDecodeDone runs.
            BackgroundFile.clear();
            LoadFittedCover();
            CoverKey.clear();
            shell::TestTrace(QStringLiteral("Cover ") + CoverSource.Source + u' ' + CoverSource.Path);
            if (UiReady) {
                UpdateViewCaptions();
                RedrawAll();
            }
            return;
        }
    }

    QString chosen;
    if (eligible && !CoverCandidates.isEmpty()) {
        // When KeepsAlbumCover answers true the search ends with the cover left as it is.
        if (KeepsAlbumCover(NowArtist, NowAlbum))
            return;
        // A picture that vanished asks for one rescan; one still listed after it (the rescan does not
        // run while the list is hidden) is dropped, so the search always ends.
        bool rescanned = false;
        // Example: candidates a, b, c with b gone. At b one rescan runs and i restarts at 0. If b
        // is still listed, it is removed on the next visit without i moving, so c is checked next.
        for (qsizetype i = 0; i < CoverCandidates.size();) {
            if (platform::PathExists(CoverCandidates[i])) {
                ++i;
            } else if (!rescanned) {
                rescanned = true;
                ScanCoverFolder(true);
                i = 0;
            } else {
                CoverCandidates.removeAt(i);
            }
        }
        // A negative rank means no candidate fits, and chosen stays empty.
        const int best = metadata::RankFolderCover(CoverCandidates, track, NowArtist, NowAlbum);
        if (best >= 0)
            chosen = CoverCandidates[best];
    }

    DropCoverImage();
    CoverSource = {};
    if (!chosen.isEmpty()) {
        // Only a different picture marks the settings changed.
        if (chosen != BackgroundFile)
            SettingsChanged = true;
        BackgroundFile = chosen;
        LoadFittedCover();  // the picture shows when it is read
        shell::TestTrace(QStringLiteral("Cover ") + chosen);
        // The redraw happens only for a picture already in hand; one still being read is drawn by
        // CoverDecodeDone.
        if (UiReady && !CoverImage.isNull()) {
            UpdateViewCaptions();
            RedrawAll();
        }
        return;
    }

    // Download: the plug-in saves a picture beside the track and answers; its answer scans again.
    if (pmShowCover.checked() && Options.downloadCover && !NowAlbum.isEmpty() && LoadVersefind()
        && !CoverSearchPending) {
        // The pending flag is set before asking, so the plug-in holds one cover search at a time.
        // While a lyrics search is pending the call is held back, and WMLrcSearchDone makes it
        // after the lyrics answer. A failed call clears the flag.
        CoverSearchPending = true;
        if (!LrcSearchPending && !CallSearchCover(*this))
            CoverSearchPending = false;
    }

    CoverShown = false;
    // With nothing found, ViewMode 4 outside mini mode and without the visual panel keeps a
    // wallpaper file or picks one. Otherwise BackgroundFile is cleared and the window drawn
    // without a picture.
    if (ViewMode == 4 && !pmMini.checked() && !VisPanelShown()) {
        if (IsWallpaperFile(BackgroundFile)) {
            const bool fit = CoverFit() == settings::cfWindowFitsImage && !pmFullScr.checked() && !pmMaximize.checked();
            if (fit)
                RecreateBackBuffer();
            else
                LoadCoverImage();
            if (UiReady) {
                UpdateViewCaptions();
                RedrawAll();
            }
        } else {
            PickWallpaper();
        }
        return;
    }
    BackgroundFile.clear();
    RedrawAll();
}

void TMainForm::ScanCoverFolder(bool Force)
{
    // No scan runs while the list is hidden or covers are off, which is why FindCover's rescan may
    // change nothing.
    if (!MList.visible() || !pmShowCover.checked())
        return;
    QString folder = platform::FolderOf(TrackFile(CurrentPath));
    // With no current path, the folder comes from the playing row, or from the selected row when
    // none plays. A trailing slash is cut unless the folder is "/" alone.
    if (CurrentPath.isEmpty()) {
        const ListItem* row = ListView1.Item(PlayingListIndex >= 0 ? PlayingListIndex : ListIndex);
        folder = library::SubItem(row, library::psSourceFolder);
        if (folder.endsWith(u'/') && folder.size() > 1)
            folder.chop(1);
    }
    if (folder.isEmpty())
        return;
    // With Force, VisitCoverFolder decides whether the folder is listed again. Its pictures are
    // appended to the candidates, not put in their place.
    if (VisitCoverFolder(folder, Force))
        CoverCandidates += metadata::ListCoverImages(folder);
}

void TMainForm::ForgetCoverCandidates() { CoverState::ForgetCoverCandidates(); }

void TMainForm::LoadFittedCover()
{
    // The window fits the picture only in its normal state: not mini, full-screen or maximised, no
    // visual panel, and only in ViewMode 4 when the airplay style is shown.
    const bool fit = CoverFit() == settings::cfWindowFitsImage && !pmMini.checked() && !pmFullScr.checked()
        && !pmMaximize.checked() && !VisPanelShown() && (!Options.airplay.shown || ViewMode == 4);
    if (fit)
        RecreateBackBuffer();
    else
        LoadCoverImage();
}

void TMainForm::LoadCoverImage()
{
    Step("LoadCoverImage");
    // A null CoverImage with a source whose decode is not ready starts the read and draws the
    // window as it is. The decode's end comes back here through CoverDecodeDone.
    if (CoverImage.isNull()) {
        if (!CoverDecodeKey().isEmpty() && !CoverDecodeReady()) {
            // read off the window's thread: this runs again when it is read
            StartCoverDecode();
            RenderCover();
            return;
        }
        TakeDecodedCover();
    }
    const bool fitWindow = !CoverImage.isNull() && UiReady && CoverFit() == settings::cfWindowFitsImage
        && !pmFullScr.checked() && !pmMaximize.checked() && !pmMini.checked() && !VisPanelShown()
        && (!pmAllInOne.checked() || (Options.airplay.shown && ViewMode == 4));
    // CoverAspect works out the shape the picture needs from the panels and splitters around it,
    // or returns false and the size stays. FitClientToPicture then sizes the client within the
    // screen's available area.
    if (fitWindow) {
        metadata::CoverShareInput in;
        in.picture = CoverImage.size();
        in.client = size();
        in.doubanFm = Options.doubanFm.shown;
        in.win10 = Options.win10.shown;
        in.lrcPanel = pmLrcPanel.checked();
        in.leftRight = Form1->cbLeftRight.checked();
        in.split2Left = Geometry.lbResiz2_.left();
        in.split6Top = Geometry.lbResiz6.top();
        QSize aspect;
        const QScreen* scr = screen();
        if (scr && metadata::CoverAspect(in, aspect)) {
            const QSize fitted = metadata::FitClientToPicture(size(), aspect, scr->availableGeometry().size());
            // A new size becomes the saved normal geometry and the layout is arranged again. An
            // unchanged or empty result leaves the window alone.
            if (fitted != size() && !fitted.isEmpty()) {
                resize(fitted);
                NormalClientWidth = fitted.width();
                NormalClientHeight = fitted.height();
                NormalLeft = x();
                NormalTop = y();
                SettingsChanged = true;
                ArrangeLayout();
            }
        }
    }
    RenderCover();
}

bool TMainForm::ReloadCoverForBackBuffer()
{
    const bool awayMinimised = StartMode() == smMinimised || StartMode() == smInTray;
    // Nothing reloads in mini mode, with the visual panel, or when started minimised or in the
    // tray.
    if (pmMini_.checked() || VisPanelShown() || awayMinimised)
        return false;
    // Reload for a shown embedded picture, or for a background file: always in ViewMode 4,
    // otherwise only a cover that is not a wallpaper.
    const bool reload = (!CoverSource.empty() && pmShowCover.checked())
                        || (!BackgroundFile.isEmpty()
                            && (ViewMode == 4 || (pmShowCover.checked() && !IsWallpaperFile(BackgroundFile))));
    if (!reload)
        return false;
    // If LoadCoverImage resized the window to fit, the sizes differ and false is returned.
    const QSize before = size();
    LoadCoverImage();
    // With no source left, ViewMode 4 picks a wallpaper, and the answer is just whether a back
    // buffer exists.
    if (BackgroundFile.isEmpty() && CoverSource.empty()) {
        if (ViewMode == 4)
            PickWallpaper();
        return !BackBuffer.isNull();
    }
    return UiReady && size() == before && !BackBuffer.isNull();
}

void TMainForm::pmShowCoverClick(MenuItem*)
{
    Step("pmShowCoverClick");
    // Both menu items and the options form's box are kept in step.
    const bool on = !pmShowCover.checked();
    pmShowCover.setChecked(on);
    pmShowCover__.setChecked(on);
    if (Form1)
        Form1->cbShowCover.setChecked(on);
    const bool doubanFm = Options.doubanFm.shown;
    if (on) {
        // Switching on rescans by force and searches again. With the doubanFm style and the lyrics
        // panel checked beside a visible list, the lyrics panel is switched off and the layout
        // rearranged.
        ScanCoverFolder(true);
        CoverSearchNeeded = true;
        FindCover();
        if (doubanFm && pmLrcPanel.checked() && MList.visible()) {
            SetStyle(Options.lrcPanel, false);
            pmLrcPanel.setChecked(false);
            ArrangeLayout();
            if (Options.lrcPanel.shown)
                ShowVisionLayout();
            else
                ShowAnimatedCover();
        }
    } else {
        // A picture is dropped except in ViewMode 4 outside mini mode and the visual panel. There
        // a shown cover gives way to a picked wallpaper instead.
        if (!CoverImage.isNull() && (ViewMode != 4 || pmMini.checked() || VisPanelShown()))
            DropCoverImage();
        if (ViewMode == 4 && CoverShown)
            PickWallpaper();
        CoverShown = false;  // switched on, the cover FindCover found stays shown
    }
    // Switching off with the doubanFm style restores a panel: the list panel style when the lyrics
    // panel style is shown, else the lyrics panel.
    if (!on && doubanFm) {
        if (Options.lrcPanel.shown) {
            SetStyle(Options.listPanel, true);
            ArrangeLayout();
        } else {
            SetStyle(Options.lrcPanel, true);
            pmLrcPanel.setChecked(true);
            ArrangeLayout();
        }
    }
    RedrawAll();
    SettingsChanged = true;
}

void TMainForm::CoverOptionChanged()
{
    // A changed option searches again only when no cover is shown, so a shown cover is not
    // replaced by a download.
    if (pmShowCover.checked() && Options.downloadCover && !CoverShown) {
        CoverSearchNeeded = true;
        FindCover();
    }
    SettingsChanged = true;
}
