// The window's cover choice: the picture embedded in the playing file, else a picture of its folder,
// else a download by the search plug-in; loading it, and fitting the window to it.
#include "shell/form/main_form.h"

#include "library/track_rows.h"
#include "metadata/tag_access.h"
#include "metadata/versefind.h"
#include "platform/address.h"
#include "platform/folder_list.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QScreen>

namespace {

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// The playing file: a CUE reference stands for its file.
QString TrackFile(const QString& location) { return metadata::TrimText(platform::LocationFile(location)); }

// The plug-in's zero-terminated UTF-16 texts.
const char16_t* Utf16(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// Reads a picture the way every image of the player is read: the reader's allocation limit stays.
QImage ReadPicture(QIODevice* device)
{
    QImageReader reader(device);
    return reader.read();
}

}  // namespace

void TMainForm::DropCoverImage()
{
    StopCoverAnimator();
    CoverImage = QImage();
    CoverStream.clear();
    AnimatedCoverShown = false;
}

void TMainForm::FindCover()
{
    Step("FindCover");
    if (!CoverSearchNeeded)
        return;
    CoverSearchNeeded = false;
    Step("FindCover");
    const QString track = TrackFile(CurrentPath);
    const bool eligible = !platform::IsAddress(CurrentPath) && StreamOpen && pmShowCover.checked() && MList.Count() > 0;
    if (eligible) {
        CoverSource = metadata::FindEmbeddedCover(CurrentPath);
        if (!CoverSource.empty()) {
            DropCoverImage();
            LoadFittedCover();
            if (!CoverImage.isNull()) {
                BackgroundFile.clear();
                CoverKey.clear();
                shell::TestTrace(QStringLiteral("Cover ") + CoverSource.Source + u' ' + CoverSource.Path);
                if (UiReady) {
                    UpdateViewCaptions();
                    RedrawAll();
                }
                return;
            }
            CoverShown = false;
        }
    }

    QString chosen;
    if (eligible && !CoverCandidates.isEmpty()) {
        if (!NowAlbum.isEmpty()) {
            const QString key = NowArtist + QStringLiteral(" - ") + NowAlbum;
            if (key == CoverKey && CoverShown)
                return;  // the same album keeps its cover
            CoverKey = key;
        }
        // A picture that vanished asks for one rescan; one still listed after it (the rescan does not
        // run while the list is hidden) is dropped, so the search always ends.
        bool rescanned = false;
        for (qsizetype i = 0; i < CoverCandidates.size();) {
            if (QFileInfo::exists(CoverCandidates[i])) {
                ++i;
            } else if (!rescanned) {
                rescanned = true;
                ScanCoverFolder(true);
                i = 0;
            } else {
                CoverCandidates.removeAt(i);
            }
        }
        const int best = metadata::RankFolderCover(CoverCandidates, track, NowArtist, NowAlbum);
        if (best >= 0)
            chosen = CoverCandidates[best];
    }

    DropCoverImage();
    CoverSource = {};
    if (!chosen.isEmpty()) {
        if (chosen != BackgroundFile)
            SettingsChanged = true;
        BackgroundFile = chosen;
        LoadFittedCover();
        shell::TestTrace(QStringLiteral("Cover ") + chosen);
        if (UiReady && !CoverImage.isNull()) {
            UpdateViewCaptions();
            RedrawAll();
        }
        return;
    }

    // Download: the plug-in saves a picture beside the track and answers; its answer scans again.
    if (pmShowCover.checked() && Form1 && Form1->cbDownCover.checked() && !NowAlbum.isEmpty()) {
        const QString plugin = metadata::VersefindFile(AppDir);
        if (!plugin.isEmpty() && metadata::LoadVersefindLibrary(plugin) && !CoverSearchPending) {
            CoverSearchPending = true;
            if (!LrcSearchPending) {
                const VersefindPostBack* window = metadata::VersefindWindow(this, [this](std::uint32_t message) {
                    if (message == VERSEFIND_COVER_DONE)
                        WMCoverSearchDone();
                    else if (message == VERSEFIND_LRC_DONE)
                        WMLrcSearchDone();
                });
                const QString folder = FolderOf(track);
                metadata::Versefind.SearchCover(window, Utf16(NowArtist), Utf16(NowTitle), Utf16(NowAlbum),
                                                Utf16(folder));
            }
        }
    }

    CoverShown = false;
    if (ViewMode == 4 && !pmMini.checked() && !VisPanelShown()) {
        if (IsWallpaperFile(BackgroundFile)) {
            const bool fit = Form1 && Form1->cbFormFitImage.Tag == 1 && !pmFullScr.checked() && !pmMaximize.checked();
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
    if (!MList.visible() || !pmShowCover.checked())
        return;
    QString folder = FolderOf(TrackFile(CurrentPath));
    if (CurrentPath.isEmpty()) {
        const ListItem* row = ListView1.Item(PlayingListIndex >= 0 ? PlayingListIndex : ListIndex);
        folder = library::SubItem(row, 1);
        if (folder.endsWith(u'/') && folder.size() > 1)
            folder.chop(1);
    }
    if (folder.isEmpty())
        return;
    const QString mark = folder + u';';
    if (Force) {
        CoverCandidates.clear();
        VisitedCoverFolders = mark;
    } else {
        if (VisitedCoverFolders.contains(mark))
            return;
        VisitedCoverFolders += mark;
    }
    CoverKey.clear();
    CoverCandidates += metadata::ListCoverImages(folder);
}

void TMainForm::ForgetCoverCandidates()
{
    CoverCandidates.clear();
    VisitedCoverFolders.clear();
    CoverKey.clear();
}

void TMainForm::LoadFittedCover()
{
    const bool fit = Form1 && Form1->cbFormFitImage.Tag == 1 && !pmMini.checked() && !pmFullScr.checked()
                     && !pmMaximize.checked() && !VisPanelShown() && (!Form1->cbAirplay.checked() || ViewMode == 4);
    if (fit)
        RecreateBackBuffer();
    else
        LoadCoverImage();
}

void TMainForm::LoadCoverImage()
{
    Step("LoadCoverImage");
    if (CoverImage.isNull()) {
        if (!CoverSource.empty()) {
            CoverStream = metadata::ReadCoverBytes(CoverSource);
            if (!CoverStream.isEmpty()) {
                QBuffer buffer(&CoverStream);
                buffer.open(QIODevice::ReadOnly);
                CoverImage = ReadPicture(&buffer);
            }
            if (CoverImage.isNull()) {
                CoverSource = {};
                CoverStream.clear();
            }
        } else if (!BackgroundFile.isEmpty()) {
            QFile file(BackgroundFile);
            if (file.open(QIODevice::ReadOnly))
                CoverImage = ReadPicture(&file);
            if (CoverImage.isNull())
                BackgroundFile.clear();
        }
    }
    const bool fitWindow = !CoverImage.isNull() && UiReady && Form1 && Form1->cbFormFitImage.Tag == 1
                           && !pmFullScr.checked() && !pmMaximize.checked() && !pmMini.checked() && !VisPanelShown()
                           && (!pmAllInOne.checked() || (Form1->cbAirplay.checked() && ViewMode == 4));
    if (fitWindow) {
        metadata::CoverShareInput in;
        in.picture = CoverImage.size();
        in.client = size();
        in.doubanFm = Form1->cbDoubanFm.checked();
        in.win10 = Form1->cbWin10.checked();
        in.lrcPanel = pmLrcPanel.checked();
        in.leftRight = Form1->cbLeftRight.checked();
        in.split2Left = Geometry.lbResiz2_.left();
        in.split6Top = Geometry.lbResiz6.top();
        QSize aspect;
        const QScreen* scr = screen();
        if (scr && metadata::CoverAspect(in, aspect)) {
            const QSize fitted = metadata::FitClientToPicture(size(), aspect, scr->availableGeometry().size());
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
    if (pmMini_.checked() || VisPanelShown() || awayMinimised)
        return false;
    const bool reload = (!CoverSource.empty() && pmShowCover.checked())
                        || (!BackgroundFile.isEmpty()
                            && (ViewMode == 4 || (pmShowCover.checked() && !IsWallpaperFile(BackgroundFile))));
    if (!reload)
        return false;
    const QSize before = size();
    LoadCoverImage();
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
    const bool on = !pmShowCover.checked();
    pmShowCover.setChecked(on);
    pmShowCover__.setChecked(on);
    if (Form1)
        Form1->cbShowCover.setChecked(on);
    const bool doubanFm = Form1 && Form1->cbDoubanFm.checked();
    if (on) {
        ScanCoverFolder(true);
        CoverSearchNeeded = true;
        FindCover();
        if (doubanFm && pmLrcPanel.checked() && MList.visible()) {
            Form1->cbLrcPanel.setChecked(false);
            Form1->cbLrcPanel.Tag = 0;
            pmLrcPanel.setChecked(false);
            ArrangeLayout();
            if (Form1->cbLrcPanel.checked())
                ShowVisionLayout();
            else
                ShowAnimatedCover();
        }
    } else {
        if (!CoverImage.isNull() && (ViewMode != 4 || pmMini.checked() || VisPanelShown()))
            DropCoverImage();
        if (ViewMode == 4 && CoverShown)
            PickWallpaper();
    }
    CoverShown = false;
    if (!on && doubanFm) {
        if (Form1->cbLrcPanel.checked()) {
            Form1->cbList.setChecked(true);
            Form1->cbList.Tag = 1;
            ArrangeLayout();
        } else {
            Form1->cbLrcPanel.setChecked(true);
            Form1->cbLrcPanel.Tag = 1;
            pmLrcPanel.setChecked(true);
            ArrangeLayout();
        }
    }
    RedrawAll();
    SettingsChanged = true;
}

void TMainForm::CoverOptionChanged()
{
    if (pmShowCover.checked() && Form1 && Form1->cbDownCover.checked() && !CoverShown) {
        CoverSearchNeeded = true;
        FindCover();
    }
    SettingsChanged = true;
}
