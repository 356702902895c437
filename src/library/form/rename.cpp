// Renaming in place: the command timer opens the editors over the selected row; Enter commits them
// (the row, its file's tags, its file's name), Esc leaves everything as it was.
#include "shell/form/main_form.h"

#include "library/in_place_rename.h"
#include "library/list_sort.h"
#include "library/track_rows.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The painter's left margin of an editor's text when it is not scrolled.
constexpr int kEditorMargin = 2;
// The title editor takes two thirds of the panel beside the album editor.
constexpr int kTitleShareNum = 2, kTitleShareDen = 3;

// Enter commits, Esc cancels; the key goes no further.
class EditorKeys : public QObject {
public:
    EditorKeys(TMainForm* form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            form_->EndInPlaceEdit(form_->TitleEditorList);
        else if (key == Qt::Key_Escape)
            form_->EndInPlaceEdit(nullptr);
        else
            return false;
        return true;
    }

private:
    TMainForm* form_;
};

}  // namespace

void TMainForm::EnsureRenameEditors()
{
    if (TitleEditor)
        return;
    CreateRenameEditors();
    QLineEdit* editors[] = {TitleEditor, AlbumEditor};
    for (int e = 0; e < 2; ++e) {
        editors[e]->installEventFilter(new EditorKeys(this, editors[e]));
        QObject::connect(editors[e], &QLineEdit::textEdited, this, [this, e, ed = editors[e]] {
            EditorFirstText[e].clear();
            // Delete shortens the text under a caret that stays: its end must not leave a gap
            if (ed->cursorPosition() == EditorCaret[e])
                ScrollEditor(e, library::esCaretLeft);
        });
        QObject::connect(editors[e], &QLineEdit::cursorPositionChanged, this, [this, e](int before, int now) {
            EditorCaret[e] = now;
            ScrollEditor(e, now < before ? library::esCaretLeft : library::esCaretRight);
        });
    }
}

void TMainForm::OpenInPlaceEditor()
{
    ListView* list = RenameList ? RenameList : &MList;
    ListItem* row = list->Selected();
    if (!row || InPlaceEditing)
        return;
    EnsureRenameEditors();
    const bool tracks = list == &MList;
    const QString location = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
    const bool local = tracks && library::IsLocalFile(location);
    metadata::TStreamInfo tags;
    if (local)
        ReadTagInfo(location, tags);
    const library::EditorTexts texts = library::OpeningTexts(row->Caption, local, tags);

    // placed where the painter looks for the edited row
    const presentation::Layout& g = Geometry;
    const QRect inner = tracks ? g.pnRect : g.pnList;
    const int left = g.MListPanel.left() + inner.left();
    const int top = g.MListPanel.top() + g.MList.top() + 2 + (row->Index() - list->TopIndex) * RowHeight;
    const int width = inner.width() - ScrollBarWidth;
    const int titleWidth = texts.albumShown ? width * kTitleShareNum / kTitleShareDen : width;
    TitleEditorList = list;
    EditedRow = row;
    TitleEditor->setGeometry(left, top, titleWidth, RowHeight);
    TitleEditor->setText(texts.title);
    EditorFirstText[0] = TitleOpeningText = texts.title;
    if (texts.albumShown) {
        AlbumEditor->setGeometry(left + titleWidth, top, width - titleWidth, RowHeight);
        AlbumEditor->setText(texts.album);
        EditorFirstText[1] = texts.album;
        AlbumEditor->show();
    }
    TitleEditor->show();
    TitleEditor->setFocus();
    TitleEditor->selectAll();
    InPlaceEditing = true;
    for (int e = 0; e < (texts.albumShown ? 2 : 1); ++e)
        ScrollEditor(e, library::esShowEnd);
    Step("OpenInPlaceEditor");
    shell::TestTrace(QStringLiteral("Rename open ") + texts.title);
    RedrawAll();
}

void TMainForm::ScrollEditor(int e, int mode)
{
    const QLineEdit* ed = e == 0 ? TitleEditor : AlbumEditor;
    const QFontMetricsF fm(font());
    const QString text = ed->text();
    const int caret = ed->cursorPosition();
    library::EditorMetrics m;
    m.width = ed->width() - kEditorMargin;
    m.textWidth = fm.horizontalAdvance(text);
    m.caretX = fm.horizontalAdvance(text.left(caret));
    m.backStep = fm.horizontalAdvance(text.mid(std::max(0, caret - 3), std::min(caret, 3)));
    m.forwardStep = fm.horizontalAdvance(text.mid(caret, 3));
    if (mode == library::esCaretRight && caret == text.size())
        mode = library::esShowEnd;  // typing at the end: no characters after the caret to step by
    // a jump of the caret (Home, a click) takes as many steps as bring it into view
    int offset = EditorTextOffset[e] - kEditorMargin;
    auto shown = [&m](int o) { return m.caretX + o >= 0 && m.caretX + o < m.width; };
    for (qsizetype step = 0; step <= text.size(); ++step) {
        const int next = library::ScrollEditorText(mode, offset, m);
        if (next == offset)
            break;
        offset = next;
        if (shown(offset))
            break;
    }
    if (!shown(offset)) {
        // at the very start or end there are no three characters to step by: the caret's own place
        const int min = std::min(0, int(std::lround(m.width - m.textWidth)));
        const double want = mode == library::esCaretLeft ? -m.caretX : m.width - 1 - m.caretX;
        offset = std::clamp(int(std::lround(want)), min, 0);
    }
    EditorTextOffset[e] = kEditorMargin + offset;
    RepaintEditedList();
}

void TMainForm::EndInPlaceEdit() { EndInPlaceEdit(InPlaceEditing ? TitleEditorList : nullptr); }

void TMainForm::EndInPlaceEdit(ListView* target)
{
    if (!InPlaceEditing || !TitleEditor)
        return;
    ListView* list = TitleEditorList ? TitleEditorList : &MList;
    ListItem* row = EditedRow && EditedRow->Owner() == list && EditedRow->Index() >= 0 ? EditedRow : nullptr;
    // the editors go first: what follows may repaint, and the painter then draws the plain row
    const bool albumShown = AlbumEditor && !AlbumEditor->isHidden();
    TitleEditor->hide();
    if (AlbumEditor)
        AlbumEditor->hide();
    InPlaceEditing = false;
    EditedRow = nullptr;
    if (target && row) {
        library::EditInput in;
        in.trackList = list == &MList;
        in.titleText = TitleEditor->text();
        in.titleFirst = EditorFirstText[0];
        in.titleOpening = TitleOpeningText;
        in.albumShown = albumShown;
        in.albumText = albumShown ? AlbumEditor->text() : QString();
        in.albumFirst = EditorFirstText[1];
        in.caption = row->Caption;
        in.location = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
        if (in.trackList && albumShown)
            ReadTagInfo(in.location, in.fileTags);
        in.playing = in.trackList && StreamOpen && row == PlayingItem;
        in.grouping = pmGroup.checked();
        in.playlistsDir = PlaylistsDir();
        if (!in.trackList && in.location.isEmpty() && row->Index() == ListIndex)
            in.location = PlaylistFile;
        library::EditResult r = library::CommitEdit(in);
        if (r.writeTags && !WriteTagInfo(in.location, r.tags)) {
            // the user was told once; a file that may not be changed keeps its name and its row
            // as it keeps its tags
            if (platform::IsReadOnlyFile(in.location))
                r.changed = false;
            // the row and the playing texts do not show tags the file lacks
            r.writeTags = false;
            if (in.grouping)
                r.groupKey = library::GroupKey(r.caption, {});
        }
        if (r.changed && in.trackList)
            ApplyTrackRename(row, in, r);
        else if (r.changed)
            ApplyPlaylistRename(row, in, r);
    }
    FocusedList = list;
    setFocus();
    PlaylistsFocused = list == &ListView1;
    if (row)
        list->SetItemIndex(row->Index());
    ScrollSelectionIntoView();
    RedrawAll();
}

void TMainForm::ApplyTrackRename(ListItem* row, const library::EditInput& in, const library::EditResult& r)
{
    if (ListMode != library::lmTemporary)
        PlaylistChanged = true;
    row->Caption = r.caption;
    if (in.grouping)
        library::SetSubItem(row, library::tsGroupKey, r.groupKey);
    if (library::SubItem(row, library::tsLength).isEmpty())
        library::SetSubItem(row, library::tsLength, QStringLiteral("0"));
    SortTrackList();
    if (!r.newPath.isEmpty()) {
        if (r.deferred) {
            RenamePending = true;  // StopStream moves it once the stream lets the file go
            DeferredMove = {in.location, r.newPath, PlaylistFile};
        } else if (platform::MoveNoReplace(in.location, r.newPath)) {
            library::SetSubItem(row, library::tsLocation, r.newPath);
        }
    }
    if (in.playing) {
        const QString shown = library::StripRatingMarker(r.caption);
        CurrentTitle = shown;
        lbTitle.Caption = shown;
        setWindowTitle(shown);
        UpdateTrayTip();
        if (r.writeTags) {
            NowArtist = r.tags.Artist;
            NowTitle = r.tags.Title;
            NowAlbum = r.tags.Album;
        }
        LyricsLoaded = false;
        ResetLyricCandidate();
        ReloadLyrics();
        if (pmShowCover.checked())
            FindCover();
    }
    NextIndex = row->Index();
    library::SetSubItem(row, library::tsInfo, QString());
    if (PlayingItem && PlayingItem->Owner() == &MList) {
        if (in.playing)
            UpdateNowPlayingInfo();
        CurrentIndex = PlayingItem->Index();
    }
}

void TMainForm::ApplyPlaylistRename(ListItem* row, const library::EditInput& in, const library::EditResult& r)
{
    if (!r.newPath.isEmpty()) {
        // two rows never share a list file: a name taken by another list refuses the rename
        if (platform::PathExists(r.newPath) || !platform::MoveNoReplace(in.location, r.newPath))
            return;
        PlaylistFile = r.newPath;
        library::SetSubItem(row, library::psFile, r.newPath);
    }
    row->Caption = r.caption;
    SortPlaylists();
    SettingsChanged = true;
}

void TMainForm::ApplyDeferredRename()
{
    if (!RenamePending)
        return;
    RenamePending = false;
    const DeferredRename d = std::exchange(DeferredMove, {});
    // the rows follow the file only once it really moved, and nothing is ever replaced
    if (d.from.isEmpty() || d.from == d.to || !platform::MoveNoReplace(d.from, d.to))
        return;
    if (d.listFile.isEmpty() || d.listFile == PlaylistFile) {
        for (int i = 0; i < MList.Count(); ++i) {
            ListItem* row = MList.Item(i);
            if (library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation)) == d.from) {
                library::SetSubItem(row, library::tsLocation, d.to);
                if (ListMode != library::lmTemporary)
                    PlaylistChanged = true;
            }
        }
        return;
    }
    // another list is shown: the line of the list file the row came from follows
    QFile file;
    if (!platform::OpenForReading(file, d.listFile))
        return;
    bool replaced = false;
    const QByteArray text = library::ReplaceListLine(file.readAll(), d.from, d.to, &replaced);
    file.close();
    if (replaced)
        platform::WriteFileAtomic(d.listFile, text);
}

void TMainForm::RenameFilesToCaptions(int fromRow)
{
    for (int i = std::max(fromRow, 0); i < MList.Count(); ++i) {
        if (!WindowUp())
            return;
        ListItem* row = MList.Item(i);
        const QString location = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
        // the caption comes from the tags: the name is the cleaned caption, which a file already
        // named after it has
        const QString name = metadata::TagFileNamePart(row->Caption);
        if (library::IsLocalFile(location) && !name.isEmpty() && name != library::CaptionFromPath(location)) {
            const QFileInfo fi(location);
            const QString target = fi.path() + u'/' + name + (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
            if (platform::MoveNoReplace(location, target)) {
                library::SetSubItem(row, library::tsLocation, target);
                PlaylistChanged = true;
            }
        }
        ProcessMessages();
    }
}
