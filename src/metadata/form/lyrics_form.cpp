// The playing entry's lyrics in the window: metadata/lyrics finds and reads them, this glue answers
// its questions, shows the state on "Select LRC", saves a changed offset and relays the search
// plug-in's answers.
#include "shell/form/main_form.h"

#include "library/track_rows.h"
#include "metadata/lrc_text.h"
#include "metadata/form/versefind_calls.h"
#include "metadata/versefind.h"
#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/message.h"
#include "platform/safe_file.h"
#include "lang/language_table.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QDateTime>

#include <algorithm>
#include <sys/stat.h>

namespace {

// A plug-in answer is a C call into foreign code: whatever it throws stops there.
template <typename Call>
bool callPlugin(Call call)
{
    // Any exception from the call is caught here and turned into false, so it does not unwind
    // through the window's code.
    try {
        call();
        return true;
    } catch (...) {
        return false;
    }
}

// The window as the lyrics loader sees it.
class WindowLyrics : public metadata::LyricsEnvironment {
public:
    explicit WindowLyrics(TMainForm& f) : f_(f) {}

    bool LyricsWanted() override
    {
        // not while started hidden in the tray and not shown yet
        return !f_.VideoMode && f_.pmLrc.checked() && f_.StartMode() != TMainForm::smInTray
               && !(f_.UiReady && !f_.isVisible());
    }
    QString AudioPath() override { return f_.CurrentPath; }
    bool IsCueTrack() override { return f_.CurrentKind == library::fkCueTrack; }
    QString Artist() override { return f_.NowArtist; }
    QString Title() override { return f_.NowTitle; }
    bool StreamOpen() override { return f_.StreamOpen; }
    bool CoverSearchPending() override { return f_.CoverSearchPending; }
    int Candidate() override { return f_.LyricCandidate(); }
    void SetCandidate(int n) override { f_.SetLyricCandidate(n); }
    bool LrcDirEnabled() override { return f_.Options.lyricsFolder; }
    QString LrcDir() override { return f_.LrcDir; }
    bool DownloadLrc() override { return f_.Options.downloadLyrics; }
    QString AppDir() override { return f_.AppDir; }
    bool LoadPlugin() override { return f_.LoadVersefind(); }
    metadata::LrcRead ReadLrc(const QString& path) override { return f_.ReadLyricsFile(path); }
    // The UTF-16 copies are locals, so their buffers outlive the call. False means the plug-in is
    // not loaded or the call threw.
    bool SearchLRC(const QString& artist, const QString& title, const QString& folder, int candidate) override
    {
        const std::u16string a = artist.toStdU16String(), t = title.toStdU16String(), d = folder.toStdU16String();
        return metadata::Versefind.loaded() && callPlugin([&] {
                   metadata::Versefind.SearchLRC(f_.VersefindWindowHandle(), a.c_str(), t.c_str(), d.c_str(), candidate);
               });
    }

private:
    TMainForm& f_;
};

// The folder of the file a location stands for, so a CUE reference gives its audio file's folder.
QString folderOf(const QString& path) { return platform::FolderOf(platform::LocationFile(path)); }

}  // namespace

bool CallSearchCover(TMainForm& f)
{
    const std::u16string artist = f.NowArtist.toStdU16String(), title = f.NowTitle.toStdU16String(),
                         album = f.NowAlbum.toStdU16String(), folder = folderOf(f.CurrentPath).toStdU16String();
    return metadata::Versefind.loaded() && callPlugin([&] {
               metadata::Versefind.SearchCover(f.VersefindWindowHandle(), artist.c_str(), title.c_str(), album.c_str(),
                                               folder.c_str());
           });
}

metadata::LrcRead TMainForm::ReadLyricsFile(const QString& path)
{
    // Ordinary lyrics are read at once; a larger file is read off the window's thread, and the
    // load runs again when it is done.
    constexpr qint64 kReadAtOnceBytes = 64 * 1024;
    // by the name's bytes: Qt's own look would not find a name that is not UTF-8
    struct stat st { };
    // Names that cannot be stat'ed, that are not regular files, or that are 64 KiB or less go
    // straight to ReadLrcFile, which then answers for any failure.
    if (::stat(platform::FileNameBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size <= kReadAtOnceBytes)
        return metadata::ReadLrcFile(path);
    constexpr qint64 kNsPerMs = 1000 * 1000;
    // The stamp pairs the path with its size and modification time, given to every step of the
    // background read. Example: tv_sec 1000 with tv_nsec 5,000,000 gives 1,000,005 ms.
    const metadata::LyricsFileStamp stamp{
        path, qint64(st.st_size),
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / kNsPerMs)};
    // A finished read for this stamp is returned. Otherwise a new read starts only when
    // BeginLyricsRead returns true.
    if (std::optional<metadata::LrcRead> read = TakeLyricsRead(stamp))
        return std::move(*read);
    if (BeginLyricsRead(stamp)) {
        platform::RunInBackground<metadata::LrcRead>([path] { return metadata::ReadLrcFile(path); }, this,
                                                     [this, stamp](metadata::LrcRead read) {
                                                         EndLyricsRead(stamp, std::move(read));
                                                         // Lyrics load again only if the stream is still
                                                         // open, none were loaded meanwhile, and LrcFile is
                                                         // still this path.
                                                         if (StreamOpen && !LyricsLoaded && LrcFile == stamp.path)
                                                             LoadLyrics(false);
                                                     });
    }
    // Until then the caller gets Pending.
    metadata::LrcRead pending;
    pending.result = metadata::LrcRead::Pending;
    return pending;
}

void TMainForm::LoadLyrics(bool FreshLoad)
{
    Step("LoadLyrics");
    WindowLyrics env(*this);
    // An empty state leaves the captions alone.
    const QString state = metadata::LoadLyrics(*this, env, FreshLoad);
    if (state.isEmpty())
        return;
    shell::TestTrace(QStringLiteral("Lyrics %1 %2").arg(state, LrcFile));
    if (state == metadata::kNoLyricsState) {
        // no candidate to name: the item and the sidebar button show their plain texts
        pmSelLrc.setCaption(pmSelLrc.Hint);
        r2_sellrc.setCaption(r2_sellrc.Hint);
        SidebarRepaint = true;
        return;
    }
    // Any other state follows the hint: pmSelLrc's own in the menu, pmLrc's on the sidebar button.
    // Example: in Chinese with candidate 3 loaded, the sidebar puts "0" before the state.
    pmSelLrc.setCaption(pmSelLrc.Hint + u' ' + state);
    // the Chinese sidebar shows a loaded candidate with two digits
    const bool twoDigits = IsChinese() && LyricsLoaded && LyricCandidate() >= 0
                           && LyricCandidate() <= 9;
    r2_sellrc.setCaption(pmLrc.Hint + (twoDigits ? QStringLiteral("0") : QString()) + state);
    SidebarRepaint = true;
}

void TMainForm::SaveLyrics()
{
    Step("SaveLyrics");
    // Only lyrics from a file, not a tag, are offered for saving. LoadedLyricOffset is set either
    // way, so a declined offset also counts as saved.
    if (!LyricsFromTag && !LrcFile.isEmpty()) {
        ShowMainWindow();
        const QString text = lang::MessageText(lang::Message::LyricsChangedQuestion, UiLang);
        const QString caption = lang::MessageText(lang::Message::InformationCaption, UiLang);
        if (platform::ShowMessage(text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            platform::WriteFileAtomic(LrcFile, metadata::LrcFileBytes(metadata::LrcOf(*this)));
    }
    LoadedLyricOffset = LyricOffset;
}

void TMainForm::ReloadLyrics()
{
    // StreamOpen is false during the load, so the environment reports the stream closed, and it is
    // restored afterwards.
    if (!StreamOpen || LyricsLoaded || VideoMode)
        return;
    StreamOpen = false;
    LoadLyrics(true);
    StreamOpen = true;
}

void TMainForm::pmSelLrcClick(MenuItem* /*Sender*/)
{
    SetPopupOpen(false);
    const bool plugin = !metadata::VersefindFile(AppDir).isEmpty();
    // Nothing happens with lyrics off, while a lyrics search is pending, or without the plug-in's
    // file.
    if (!pmLrc.checked() || LrcSearchPending || !plugin)
        return;
    if (LyricsLoaded) {
        if (PlayingItem)
            lbTitle.setCaption(CurrentTitle);
        // With lyrics loaded, the title caption is restored and the next candidate asked for.
        SetLyricCandidate(LyricCandidate() + 1);
    }
    LyricsLoaded = true;  // asks for a fresh download
    LoadLyrics(true);
}

void TMainForm::LrcOptionChanged()
{
    if (Options.downloadLyrics && !LyricsLoaded)
        ReloadLyrics();
    SetSettingsChanged();
}

bool TMainForm::LoadVersefind()
{
    // Loading is tried until it succeeds and is not repeated afterwards. A missing file or failed
    // load leaves VersefindLoaded false.
    if (!VersefindLoaded) {
        const QString file = metadata::VersefindFile(AppDir);
        VersefindLoaded = !file.isEmpty() && metadata::LoadVersefindLibrary(file);
    }
    return VersefindLoaded;
}

const VersefindPostBack* TMainForm::VersefindWindowHandle()
{
    // The handle routes the plug-in's two completion messages to their handlers and ignores any
    // other.
    return metadata::VersefindWindow(this, [this](std::uint32_t message) {
        if (message == VERSEFIND_LRC_DONE)
            WMLrcSearchDone();
        else if (message == VERSEFIND_COVER_DONE)
            WMCoverSearchDone();
    });
}

void TMainForm::UnloadVersefind()
{
    Step("UnloadVersefind");
    // A search still running would post into freed code: such a plug-in stays until the process ends.
    if (!VersefindLoaded || LrcSearchPending || CoverSearchPending)
        return;
    metadata::UnloadVersefindLibrary();
    VersefindLoaded = false;
}

void TMainForm::WMLrcSearchDone()
{
    Step("WMLrcSearchDone");
    shell::TestTrace(QStringLiteral("LrcSearchDone"));
    // Lyrics load if play has started. Then a cover search held back while lyrics were searched is
    // asked for, and a failed call clears its flag.
    LrcSearchPending = false;
    if (PlayStarted)
        LoadLyrics(false);
    if (CoverSearchPending && !CallSearchCover(*this))
        CoverSearchPending = false;
}

void TMainForm::WMCoverSearchDone()
{
    Step("WMCoverSearchDone");
    shell::TestTrace(QStringLiteral("CoverSearchDone"));
    // The plug-in has saved a picture, so the folder is rescanned. Without a visible window,
    // CoverSearchNeeded waits for a later FindCover.
    if (PlayStarted) {
        ScanCoverFolder(true);
        CoverSearchNeeded = true;
        if (isVisible())
            FindCover();
    }
    CoverSearchPending = false;
    if (!LrcSearchPending)
        return;
    // The folder is LrcFile up to its last "/"; with no slash, max turns -1 into 0 and the folder
    // is empty. The candidate passed is one less, not below 0: 3 asks for 2, 0 for 0.
    const QString folder = LrcFile.left(std::max<qsizetype>(LrcFile.lastIndexOf(u'/'), 0));
    if (!WindowLyrics(*this).SearchLRC(NowArtist, NowTitle, folder, std::max(LyricCandidate() - 1, 0)))
        LrcSearchPending = false;
}
