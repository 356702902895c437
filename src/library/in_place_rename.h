#pragma once
// Renaming a row in place: what the two editors hold when they open, and what committing them does
// to the row, its file's tags and its file's name. Pure: the window applies the result.
#include "metadata/track_info.h"

#include <QByteArray>
#include <QString>

namespace library {

// The editors' first texts: the caption without its marker, or for a local file with a title tag
// "artist - title" and "album - track".
struct EditorTexts {
    QString title, album;
    bool albumShown = false;
};
EditorTexts OpeningTexts(const QString& caption, bool localFile, const metadata::TStreamInfo& tags);

// A location naming a file on this machine: neither an address nor a CUE track reference.
bool IsLocalFile(const QString& location);

struct EditInput {
    bool trackList = true;
    QString titleText, titleFirst;  // the title editor's text and its first text (empty once edited)
    QString titleOpening;           // the title editor's text when it opened, kept through edits
    bool albumShown = false;
    QString albumText, albumFirst;
    QString caption;                   // the row's caption, with its rating marker
    QString location;                  // the row's file, expanded (a list file for a playlist row)
    metadata::TStreamInfo fileTags;    // the file's tags as read: what the edit does not set stays
    bool playing = false;              // a stream is open and the row plays
    bool grouping = false;
    QString playlistsDir;              // with a trailing "/"
};

struct EditResult {
    bool changed = false;
    bool writeTags = false;
    metadata::TStreamInfo tags;  // to write when writeTags
    QString caption;
    QString groupKey;            // with grouping on
    QString newPath;             // where the file (or list file) goes; empty: it stays
    bool deferred = false;       // the playing file moves once its stream closes
};
EditResult CommitEdit(const EditInput& in);

// The scrolling of an editor's text, which the painter draws shifted by the offset (<= 0, pixels).
enum EditorScrollMode : int {
    esCaretLeft = 1,    // the caret moved left or text was deleted
    esCaretRight = 2,
    esSelectRight = 3,  // a selection dragged right
    esShowEnd = 4,
};
struct EditorMetrics {
    int width = 0;             // the editor's
    double textWidth = 0;      // of the whole text (trailing blanks counted)
    double caretX = 0;         // of the text before the caret
    double selectedWidth = 0;  // of the selected text (mode 3)
    double backStep = 0;       // of the three characters before the caret
    double forwardStep = 0;    // of the three characters at the caret (mode 3: after the selection)
};
int ScrollEditorText(int mode, int offset, const EditorMetrics& m);

// A list file's text with each line that is the path from made the path to; line ends and every
// other byte stay. replaced says whether a line was one.
QByteArray ReplaceListLine(const QByteArray& text, const QString& from, const QString& to, bool* replaced);

}  // namespace library
