// The playing entry's lyrics in the window: found beside the audio file or in the lyrics folder,
// read into parallel arrays of start times and lines that the position ticker follows.
#include "shell/form/main_form.h"

#include "library/cue_sheet.h"
#include "library/track_rows.h"
#include "metadata/lrc_text.h"
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/folder_list.h"
#include "settings/form/options_form.h"

#include <QFile>
#include <QFileInfo>

void TMainForm::ClearLyricState()
{
    LyricTimes.clear();
    LyricLines.clear();
    LyricTags.clear();
    LyricsLoaded = false;
}

bool TMainForm::ReadEmbeddedLyrics() { Step("ReadEmbeddedLyrics"); return false; }
bool TMainForm::FindOrDownloadLrc() { Step("FindOrDownloadLrc"); return false; }

void TMainForm::LoadLyrics()
{
    Step("LoadLyrics");
    LoadedLyricOffset = 0;
    LyricOffset = 0;
    if (VideoMode || !pmLrc.checked() || pmMinimize.Tag == 2 || (UiReady && !isVisible()))
        return;
    LyricsFromTag = false;
    LrcFile.clear();
    bool found = false;
    if (pmSelLrc.Tag > 0 || CurrentKind == library::fkCueTrack) {
        found = FindOrDownloadLrc();
    } else if (!platform::IsAddress(CurrentPath)) {
        LyricsFromTag = ReadEmbeddedLyrics();
        found = LyricsFromTag;
        const QFileInfo audio(CurrentPath);
        const QString name = audio.completeBaseName() + QStringLiteral(".lrc");
        if (!found) {
            LrcFile = audio.path() + u'/' + name;
            const QString beside = platform::FindFileNoCase(audio.path(), name);
            found = !beside.isEmpty();
            if (found)
                LrcFile = beside;
        }
        if (!found && Form1 && Form1->cbLrcDir.ShowHint) {
            const QString folder = LrcDir.isEmpty() ? AppDir + QStringLiteral("plugins/lyrics/") : platform::WithSlash(LrcDir);
            LrcFile = folder + name;
            const QString inFolder = platform::FindFileNoCase(folder, name);
            found = !inFolder.isEmpty();
            if (found)
                LrcFile = inFolder;
        }
        if (!found)
            found = FindOrDownloadLrc();
    }
    if (found && !LyricsFromTag) {
        QFile f(LrcFile);
        const QString text = f.open(QIODevice::ReadOnly) ? platform::DecodeText(f.readAll()) : QString();
        const metadata::LrcText lrc = metadata::ParseLrcText(text, library::ParseTimeToTenths);
        LyricTimes = lrc.times;
        LyricLines = lrc.lines;
        LyricTags = lrc.tags;
        LyricOffset = lrc.offset;
        LyricsLoaded = !LyricTimes.empty();
    } else if (!found) {
        LyricsLoaded = false;
    }
    LyricLine = -1;
    PrevLyricLine = -1;
    LoadedLyricOffset = LyricOffset;
    const QString state = LyricsLoaded ? QString::number(pmSelLrc.Tag) : QStringLiteral("-1");
    pmSelLrc.setCaption(pmSelLrc.Hint + u' ' + state);
    r2_sellrc.setCaption(pmLrc.Hint + state);
    SidebarRepaint = true;
}
