#include "library/in_place_rename.h"

#include "library/list_sort.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace library {

namespace {

const QString kDash = QStringLiteral(" - ");
const QString kListExt = QStringLiteral(".m3u8");

// The text before the first "-" and the trimmed rest up to a further "-".
void SplitAtDash(const QString& text, QString* before, QString* after)
{
    const qsizetype dash = text.indexOf(u'-');
    *before = text.left(dash).trimmed();
    *after = text.mid(dash + 1).section(u'-', 0, 0).trimmed();
}

// folder/name.ext for a typed name, or empty when the name makes no safe file name. A track's
// name is made of its tags, and is cleaned as every name built from them.
QString PathInFolder(const QString& folder, const QString& name, const QString& ext, bool track)
{
    const QString part = track ? metadata::TagFileNamePart(name) : platform::SafeFileNamePart(name);
    if (part.isEmpty())
        return {};
    return folder + u'/' + part + ext;
}

}  // namespace

bool IsLocalFile(const QString& location)
{
    return !location.isEmpty() && !platform::IsAddress(location) && !platform::IsCueReference(location);
}

EditorTexts OpeningTexts(const QString& caption, bool localFile, const metadata::TStreamInfo& tags)
{
    EditorTexts t;
    t.title = StripRatingMarker(caption);
    if (!localFile)
        return t;
    t.albumShown = true;
    if (!tags.Title.isEmpty())
        t.title = tags.Artist.isEmpty() ? tags.Title : tags.Artist + kDash + tags.Title;
    t.album = tags.Track.isEmpty() ? tags.Album : tags.Album + kDash + tags.Track;
    return t;
}

EditResult CommitEdit(const EditInput& in)
{
    EditResult r;
    const QString T = in.titleText.trimmed();
    const bool titleDash = T.contains(u'-');
    // A title text as it opened says nothing new about artist and title: hyphens inside them
    // (AC-DC, "Song - Live") must not split them, and the file keeps its name.
    const bool titleKept = T == in.titleOpening.trimmed();
    r.changed = T != in.titleFirst;
    if (in.albumShown) {
        const QString A = in.albumText.trimmed();
        if (A != in.albumFirst || (r.changed && titleDash)) {
            r.changed = true;
            r.writeTags = true;
            // what the texts leave unset is written back as it was read: an empty tag would delete it
            r.tags = in.fileTags;
            if (A.contains(u'-'))
                SplitAtDash(A, &r.tags.Album, &r.tags.Track);
            else
                r.tags.Album = A;
            if (titleKept)
                ;  // the file's own artist and title
            else if (titleDash)
                SplitAtDash(T, &r.tags.Artist, &r.tags.Title);
            else
                r.tags.Title = T;
        }
    }
    if (!r.changed)
        return r;
    if (!in.trackList) {
        r.caption = T;
        if (!in.location.isEmpty())
            r.newPath
                = PathInFolder(in.playlistsDir.chopped(in.playlistsDir.endsWith(u'/') ? 1 : 0), T, kListExt, false);
        return r;
    }
    r.caption = CopyRatingMarker(T, in.caption);
    if (in.grouping) {
        // a key from values the edit did not set would start with "-": the caption keys the row then
        r.groupKey = GroupKey(r.caption, r.writeTags ? r.tags : metadata::TStreamInfo{});
    }
    if (titleDash && !titleKept && IsLocalFile(in.location)) {
        const QFileInfo fi(in.location);
        const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
        const QString target = PathInFolder(fi.path(), T, ext, true);
        if (!target.isEmpty() && target != in.location) {
            r.newPath = target;
            r.deferred = in.playing;
        }
    }
    return r;
}

int ScrollEditorText(int mode, int offset, const EditorMetrics& m)
{
    const int min = std::min(0, int(std::lround(m.width - m.textWidth)));
    const double c = m.caretX;
    if (mode == esShowEnd) {
        offset = min;
    } else if (mode == esCaretLeft) {
        if (c + offset < 1)
            offset += int(std::lround(m.backStep));
    } else {
        const double at = c + (mode == esSelectRight ? m.selectedWidth : 0);
        if (offset + at >= m.width - 1)
            offset -= int(std::lround(m.forwardStep));
    }
    return std::clamp(offset, min, 0);
}

QByteArray ReplaceListLine(const QByteArray& text, const QString& from, const QString& to, bool* replaced)
{
    *replaced = false;
    const QByteArray f = platform::FileNameBytes(from), t = platform::FileNameBytes(to);
    QByteArray out;
    out.reserve(text.size() + t.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype bodyEnd = end;
        if (bodyEnd > start && text[bodyEnd - 1] == '\r')
            --bodyEnd;
        const QByteArrayView body(text.constData() + start, bodyEnd - start);
        // a first line may carry the byte-order mark before the path
        const bool bom = start == 0 && body.startsWith("\xEF\xBB\xBF");
        if ((bom ? body.sliced(3) : body) == f) {
            out += bom ? QByteArray("\xEF\xBB\xBF") + t : t;
            *replaced = true;
        } else {
            out += body;
        }
        out += text.mid(bodyEnd, end - bodyEnd + (end < text.size() ? 1 : 0));
        start = end + 1;
    }
    return out;
}

}  // namespace library
