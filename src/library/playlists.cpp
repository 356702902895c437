#include "library/playlists.h"

#include "library/add_files.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

bool hasFile(const ListState& s, int row) { return !SubItem(s.ListView1->Item(row), psFile).isEmpty(); }

}  // namespace

int NewPlaylist(ListState& s, ListHost& h, const QString& panelCaption)
{
    controls::ListView& lists = *s.ListView1;
    QString caption = UniquePlaylistName(s, h, panelCaption, false);
    caption.chop(QStringLiteral(".m3u8").size());
    controls::ListItem* row = lists.Add();
    row->Caption = caption + u'_';
    row->SubItems = QStringList{QString(), QString()};
    s.ListOrderPos = -1;
    h.SortPlaylists();
    h.SetSettingsChanged();
    if (lists.Count() == 1)
        lists.SetItemIndex(row->Index());
    return row->Index();
}

int FirstFilelessPlaylist(const ListState& s)
{
    for (int r = 0; s.ListView1 && r < s.ListView1->Count(); ++r)
        if (!hasFile(s, r))
            return r;
    return -1;
}

bool CopyPlaylistIn(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray anchored = AnchoredPlaylistText(source, in.readAll());
    in.close();
    return anchored.isEmpty() ? CopyNoReplace(source, target) : platform::WriteNewFile(target, anchored);
}

int ImportPlaylistFile(ListState& s, ListHost& h, const QString& path)
{
    const QString source = QFileInfo(path).absoluteFilePath();
    const QString dir = s.PlaylistsDir();
    if (QFileInfo(source).absolutePath() + u'/' == dir || !s.ListView1)
        return -1;
    QDir().mkpath(dir);
    const QString copy = dir + UniquePlaylistName(s, h, CaptionFromPath(source), false);
    if (!CopyPlaylistIn(source, copy))
        return -1;
    controls::ListItem* row = s.ListView1->Add();
    row->Caption = CaptionFromPath(copy);
    row->SubItems = QStringList{copy, QString()};
    if (s.MList && s.MList->Count() == 0)
        s.ListView1->SetItemIndex(row->Index());
    s.ListOrderPos = -1;
    h.SortPlaylists();
    h.SetSettingsChanged();
    h.ShowPlaylistsPanel();
    return row->Index();
}

int NextPlaylistRow(ListState& s)
{
    const int count = s.ListView1 ? s.ListView1->Count() : 0;
    if (count == 0)
        return -1;
    if (count < 2 || s.ListOrderPos < 0) {
        int next = (s.ListIndex + 1) % count;
        if (!hasFile(s, next))
            next = (next + 1) % count;
        return next;
    }
    auto step = [&s] {
        if (++s.ListOrderPos >= int(s.ListOrder.size())) {
            BuildPlaylistShuffleOrder(s);  // ListOrderPos is past 0: the round starts with another list
            s.ListOrderPos = 0;
        }
        return s.ListOrder.empty() ? -1 : s.ListOrder[size_t(s.ListOrderPos)];
    };
    int next = step();
    if (next >= 0 && next < count && !hasFile(s, next))
        next = step();
    return next >= 0 && next < count ? next : -1;
}

}  // namespace library
