// The rename editors as real edit boxes under the painted list, and the timer that steps the lyric
// panel's line change.
#include "shell/form/main_form.h"

#include "platform/runtime.h"

#include <QLineEdit>

namespace {

// Keys, focus, caret and selection are the edit box's own; its pixels come from the painter.
class PaintedLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

void TMainForm::CreateRenameEditors()
{
    for (QLineEdit** slot : {&TitleEditor, &AlbumEditor}) {
        if (*slot)
            continue;
        auto* ed = new PaintedLineEdit(this);
        ed->setFrame(false);
        ed->setAttribute(Qt::WA_NoSystemBackground);
        ed->setAutoFillBackground(false);
        ed->hide();
        QObject::connect(ed, &QLineEdit::textChanged, this, [this] { RepaintEditedList(); });
        QObject::connect(ed, &QLineEdit::cursorPositionChanged, this, [this] { RepaintEditedList(); });
        QObject::connect(ed, &QLineEdit::selectionChanged, this, [this] { RepaintEditedList(); });
        *slot = ed;
    }
}

void TMainForm::SetupPaintedInput()
{
    setMouseTracking(true);  // a move with no button down makes the next press count
    TitleEditorList = &MList;
    LyricTimer.OnTimer = [this] { LyricTimerTimer(); };
    // The lists are rows without pixels of their own: a change of rows or selection repaints the
    // window once the command that made it is over (and with it, what it did to the playing row).
    auto listChanged = [this] {
        if (ListRepaintQueued)
            return;
        ListRepaintQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                ListRepaintQueued = false;
                RedrawAll();
            },
            Qt::QueuedConnection);
    };
    MList.addListener(listChanged);
    ListView1.addListener(listChanged);
}

void TMainForm::RepaintEditedList()
{
    if (InPlaceEditing)
        MListCustomDraw(TitleEditorList ? TitleEditorList : &MList);
}

void TMainForm::StartLyricChange()
{
    const qint64 now = platform::TickCount();
    LyricChange.Start(now, RowHeight);
    PrevLyricLine = LyricLine;
    const qint64 next = LyricChange.NextDue(now);
    LyricTimer.setInterval(int(std::max<qint64>(next, 1)));
    LyricTimer.setEnabled(next > 0);
}

void TMainForm::LyricTimerTimer()
{
    const qint64 now = platform::TickCount();
    const qint64 next = LyricChange.NextDue(now);
    if (next > 0)
        LyricTimer.setInterval(int(next));
    else
        LyricTimer.setEnabled(false);
    FormPaint();  // the step due now, or the lines at rest after the last one
}
