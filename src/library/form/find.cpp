// Finding entries from the window: the find page's "Find next" (F3), the "Find" command (Ctrl+F)
// and the Shift+letter jumps of the list that has the focus.
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

#include "library/list_find.h"
#include "settings/options_logic.h"
#include "settings/shortcut.h"
#include "shell/form/key_menu.h"

void TMainForm::BindFindCommands()
{
    pmFind.OnClick = pmFind_.OnClick = pmFind__.OnClick = [this](MenuItem* s) { pmFindClick(s); };
    pmFindNext_.OnClick = [this](MenuItem* s) { pmFindNext_Click(s); };
}

void TForm1::btFindClick()
{
    if (!MainForm)
        return;
    TMainForm& m = *MainForm;
    const library::FindMatcher matcher(edFind.text());
    if (!matcher.valid())
        return;
    QStringList captions;
    captions.reserve(m.MList.Count());
    for (int r = 0; r < m.MList.Count(); ++r)
        captions << m.MList.Item(r)->Caption;
    const int found = library::FindNextCaption(captions, m.MList.ItemIndex(), matcher);
    if (found < 0)
        return;
    m.MList.SetItemIndex(found);
    m.MListSelectItem(&m.MList);  // the found row is the one that plays, and is rated, next
    m.ScrollIntoView(&m.MList, found);
    m.UpdateThumb(&m.MList);
    m.RedrawAll();
}

// A list with rows is current: there is something to find in.
static bool findable(const TMainForm& m) { return m.MList.visible() && m.MList.Count() > 0; }

void TMainForm::pmFindClick(MenuItem*)
{
    if (!findable(*this) || !Form1)
        return;
    Form1->SetMode(settings::omFind);
    ShowOptionsPage();
    ShowOptionsForm();
}

void TMainForm::pmFindNext_Click(MenuItem*)
{
    if (findable(*this) && Form1)
        Form1->btFindClick();
}

bool TMainForm::MListKeyDown(ListView* list, int qtKey, Qt::KeyboardModifiers modifiers)
{
    // with gestures on, Alt makes a drag in a list move the window
    if (qtKey == Qt::Key_Alt && Options.gestures)
        ListWindowDrag = true;
    if (!list || !list->visible() || list->Count() == 0 || (modifiers & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    const QString name = settings::KeyName(shell::ShortCutOfKey(qtKey, Qt::NoModifier)).toLower();
    if (name.size() != 1)
        return false;
    const QChar letter = name[0];
    QList<QChar> initials;
    initials.reserve(list->Count());
    for (int r = 0; r < list->Count(); ++r)
        initials << library::GetPinyinInitial(list->Item(r)->Caption.left(2));
    const library::LetterJump jump = library::JumpToLetter(initials, letter, LastFindLetter, list->ItemIndex());
    LastFindLetter = jump.lastFindLetter;
    if (jump.row >= 0) {
        list->SetItemIndex(jump.row);
        MListSelectItem(list);
        ScrollIntoView(list, jump.row);
    }
    RedrawAll();
    return true;
}
