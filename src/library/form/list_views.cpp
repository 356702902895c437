// The two lists as list views: the window's mouse on their rows (selection, click-to-rename, the
// double click that plays), the wheel, "Select all" and "Set position". The lists have no widget:
// the window hands them its mouse by the painted lists' rectangles.
#include "shell/form/main_form.h"

#include "settings/form/options_form.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace {
// A press and release closer than this in each direction are a click, not a drag.
constexpr int kClickSlop = 3;
}  // namespace

void TMainForm::BindListViewCommands()
{
    pmSelAll_.OnClick = [this](MenuItem* s) { pmSelAll_Click(s); };
    pmPosition_.OnClick = [this](MenuItem* s) { pmPosition_Click(s); };
    BindListGestures();
    // the summary holds while the shown list keeps its rows
    auto listChanged = [this] {
        if (MList.Count() != SummaryRows || ListIndex != SummaryListIndex)
            DropListSummary();
    };
    for (ListView* list : {&MList, &ListView1})
        SummaryListeners.ids.emplace_back(list, list->addListener(listChanged));
}

ListView* TMainForm::ListAt(QPoint p)
{
    if (pnList.visible() && ListWindowRect(ListView1).contains(p))
        return &ListView1;
    if (MListPanel.visible() && MList.visible() && ListWindowRect(MList).contains(p))
        return &MList;
    return nullptr;
}

int TMainForm::ListRowAt(const ListView& list, QPoint p) const
{
    // the rows stand where the painter draws them
    const int dy = p.y() - (Geometry.MListPanel.top() + Geometry.MList.top() + 2);
    if (dy < 0)
        return -1;
    const int row = list.TopIndex + dy / std::max(RowHeight, 1);
    return row < list.Count() ? row : -1;
}

bool TMainForm::ListMouseDown(Qt::MouseButton button, QPoint p, Qt::KeyboardModifiers modifiers)
{
    ListClick.press = QPoint(-1, -1);
    ListView* list = ListAt(p);
    if (!list)
        return false;
    if (InPlaceEditing) {
        EndInPlaceEdit(TitleEditorList);
        return button == Qt::LeftButton;  // the right button's menu still comes
    }
    if (button != Qt::LeftButton)
        return false;
    if (PopupOpen() || (list == &ListView1 && (ListBusy || GroupingBusy)))
        return true;
    ListPressArmsWindowDrag(modifiers);
    // a new click begins: a rename armed by the one before waits for this one's release instead of
    // opening under the button (where the press would land in the editor and undo its selection)
    if (Timer2.interval() == cmRename) {
        ClickTicks = 0;
        Timer2.setInterval(cmIdle);
    }
    ListClick.press = p;
    ListClick.selectionChanged = false;
    FocusedList = list;
    PlaylistsFocused = list == &ListView1;
    const int row = ListRowAt(*list, p);
    ListItem* item = list->Item(row);
    if (!item) {
        // a click on empty space leaves the current list selected
        if (list == &ListView1) {
            ListView1.SetItemIndex(ListIndex);
            Timer2.setInterval(cmIdle);
            ListClick.selectionChanged = true;
        }
        return false;
    }
    const int before = list->SelCount();
    const bool wasSole = item->Selected() && before == 1;
    if (modifiers & Qt::ControlModifier) {
        list->SelectItem(item, !item->Selected());
    } else if ((modifiers & Qt::ShiftModifier) && list->FocusedIndex >= 0) {
        const int from = std::min(list->FocusedIndex, row), to = std::max(list->FocusedIndex, row);
        const int anchor = list->FocusedIndex;
        list->BeginUpdate();
        for (int i = 0; i < list->Count(); ++i)
            list->SelectItem(list->Item(i), i >= from && i <= to);
        list->FocusedIndex = anchor;
        list->EndUpdate();
    } else if (!wasSole) {
        list->SetItemIndex(row);
    }
    if (!wasSole || (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        MListSelectItem(list);
    return false;
}

void TMainForm::MListSelectItem(ListView* list)
{
    if (!UiReady)
        return;
    if (list->SelCount() == 1)
        ListMultiSelection = false;
    if (AddingFiles || list->SelCount() == 0)
        return;
    if (list == &MList && list->SelCount() == 1 && list->ItemIndex() == NextIndex)
        return;
    ListClick.selectionChanged = true;
    if (list->SelCount() >= 2)
        ListMultiSelection = true;
    if (list == &MList && list->SelCount() == 1)
        NextIndex = list->ItemIndex();
    UpdateThumb(&MList);
    UpdateThumb(&ListView1);
}

bool TMainForm::ListMouseUp(QPoint p)
{
    ListView* list = ListClick.press.x() >= 0 ? ListAt(ListClick.press) : nullptr;
    if (!list)
        return false;
    const QPoint press = ListClick.press;
    const QPoint d = p - press;
    ListWindowDrag = false;
    ListClick.release = p;
    ListClick.press = QPoint(-1, -1);
    const bool click = std::abs(d.x()) < kClickSlop && std::abs(d.y()) < kClickSlop;
    if (ListBusy || (list == &ListView1 && GroupingBusy)) {
        UserPicked = false;
        return true;
    }
    const bool readOnly = Options.readOnlyLists;
    // only a click on the selected row renames it; one on the empty space below the rows does not
    const ListItem* clicked = list->Item(ListRowAt(*list, press));
    if (click && clicked && clicked->Selected() && !ListClick.selectionChanged && list->SelCount() == 1
        && (list == &ListView1 || (!GroupingBusy && !readOnly))) {
        ClickTicks = 1;
        RenameList = list;
        Timer2.setInterval(cmRename);
    }
    if (list == &MList && click && UserPicked && NextIndex >= 0 && NextIndex < MList.Count() && MList.Selected()) {
        NextIndex = MList.ItemIndex();
        if (!StreamOpen || MList.Selected() == PlayingItem)
            PlaySelected();
        else
            pmNextClick(nullptr);  // the pick plays through the play order
    }
    if (list == &MList && !click)
        MListGesture(press, p);
    UserPicked = false;
    MListMouseUp(list, p);
    return false;
}

bool TMainForm::ListDoubleClick(QPoint p)
{
    if (!ListAt(p))
        return false;
    ListClick.press = p;  // the second press comes as the double click alone
    UserPicked = true;
    ListClick.selectionChanged = true;
    ClickTicks = 0;
    Timer2.setInterval(cmIdle);  // the pending rename is dropped
    return true;
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ListDoubleClick(event->position().toPoint()))
        return;
    QWidget::mouseDoubleClickEvent(event);
}

void TMainForm::ListScrollStarts(ListView* list)
{
    if (!list)
        return;
    if (InPlaceEditing)
        EndInPlaceEdit(TitleEditorList);
    if (list == &MList && NextIndex >= 0 && NextIndex < MList.Count() && MList.ItemIndex() != NextIndex)
        MList.SetItemIndex(NextIndex);
}

bool TMainForm::ListKeyNavigate(ListView* list, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (InPlaceEditing || list->Count() == 0 || (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const int page = std::max(VisibleRows(*list) - 1, 1);
    int step = 0;
    switch (qtKey) {
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_Down: step = 1; break;
    case Qt::Key_PageUp: step = -page; break;
    case Qt::Key_PageDown: step = page; break;
    default: return false;
    }
    const int from = list->FocusedIndex >= 0 ? list->FocusedIndex : std::max(list->ItemIndex(), 0);
    const int to = std::clamp(from + step, 0, list->Count() - 1);
    if (modifiers & Qt::ShiftModifier) {
        list->SelectItem(list->Item(from), true);
        const int lo = std::min(from, to), hi = std::max(from, to);
        list->BeginUpdate();
        for (int i = lo; i <= hi; ++i)
            list->SelectItem(list->Item(i), true);
        list->FocusedIndex = to;
        list->EndUpdate();
    } else {
        list->SetItemIndex(to);
    }
    MListSelectItem(list);
    ScrollIntoView(list, to);
    UpdateThumb(list);
    return true;
}

void TMainForm::ScrollSelectionIntoView()
{
    InPlaceEditing = false;
    for (ListView* list : {&MList, &ListView1}) {
        ScrollIntoView(list, list->ItemIndex());
        UpdateThumb(list);
    }
}

void TMainForm::FixTitleColumnWidth()
{
    // the row that fills the view is the one a scroll bar comes with: the list lays out again
    if (MList.Count() == VisibleRows(MList)) {
        UpdateThumb(&MList);
        if (UiReady)
            MListCustomDraw(&MList);
    }
}

void TMainForm::pmSelAll_Click(MenuItem*)
{
    if (!MListPanel.visible() || InPlaceEditing || MList.Count() == 0)
        return;
    MList.BeginUpdate();
    for (int i = 0; i < MList.Count(); ++i)
        MList.SelectItem(MList.Item(i), true);
    MList.EndUpdate();
    MListSelectItem(&MList);
}

void TMainForm::pmPosition_Click(MenuItem*)
{
    if (!MListPanel.visible())
        return;
    if (PlaylistsFocused) {
        if (StreamOpen && PlayingListIndex >= 0 && PlayingListIndex != ListIndex)
            ListView1.SetItemIndex(PlayingListIndex);
        ScrollIntoView(&ListView1, ListView1.ItemIndex());
        UpdateThumb(&ListView1);
        return;
    }
    if (MList.Count() == 0)
        return;
    if (StreamOpen && PlayingItem && PlayingItem->Owner() == &MList) {
        MList.SetItemIndex(PlayingItem->Index());
        MListSelectItem(&MList);
    }
    ScrollIntoView(&MList, MList.ItemIndex());
    UpdateThumb(&MList);
}
