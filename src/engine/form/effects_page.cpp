// The effect controls' widgets on the options dialog's device page: the two boxes, the plug-in and
// module lists (list views shown as list widgets), the module's description and the three buttons.
#include "controls/form/views.h"
#include "settings/form/options_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// kRow is the height of the check box and label rows (buttons get kRow + 2), kButtonWidth is each
// button's width, and kInset is the gap at the group's edges and between its two columns.
constexpr int kRow = 22, kButtonWidth = 70, kInset = 6;

// A list widget that shows a list view's rows and selects through it.
QListWidget* MakeList(QWidget* parent, controls::ListView& list, int x, int y, int w, int h)
{
    auto* view = new QListWidget(parent);
    view->setGeometry(x, y, w, h);
    controls::BindVisible(view, list);
    // The widget is held through a QPointer, so a list change that arrives after the widget is
    // deleted does nothing. The list itself is captured by reference and must outlive the
    // listener.
    auto refresh = [view = QPointer<QListWidget>(view), &list] {
        if (!view)
            return;
        // Blocking signals during the rebuild keeps clear(), addItem() and setCurrentRow() from
        // sending rows back into the list through the handler below.
        const QSignalBlocker block(view.data());
        view->clear();
        for (int i = 0; i < list.Count(); ++i)
            view->addItem(list.Item(i)->Caption);
        view->setCurrentRow(list.ItemIndex());
    };
    refresh();
    list.addListener(refresh);
    QObject::connect(view, &QListWidget::currentRowChanged, view, [&list](int row) {
        // A row of -1 (no selection) and the list's own current index are ignored, so only a real
        // pick by the user changes the list.
        if (row >= 0 && row != list.ItemIndex())
            list.SetItemIndex(row);
    });
    return view;
}

QPushButton* MakeButton(QWidget* parent, Button& state, int x, int y)
{
    auto* b = new QPushButton(state.Caption, parent);
    b->setGeometry(x, y, kButtonWidth, kRow + 2);
    controls::BindVisible(b, state);
    QObject::connect(b, &QPushButton::clicked, b, [&state] { state.click(); });
    return b;
}

}  // namespace

void TForm1::BuildEffectWidgets(QWidget* page, int top)
{
    const int width = page->width(), height = page->height() - top;
    auto* group = new QGroupBox(page);
    group->setObjectName(gbDsp.Name);
    group->setGeometry(0, top, width, height);
    controls::BindVisible(group, gbDsp);
    // Two equal columns share the width less three insets (left, middle, right). For example, a
    // width of 400 gives (400 - 18) / 2 = 191, so the second column starts at 12 + 191 = 203 and
    // ends at 394.
    const int column = (width - 3 * kInset) / 2;
    auto* vst = new QCheckBox(group);
    vst->setObjectName(cbVST.Name);
    vst->setGeometry(kInset, 4, column, kRow);
    controls::BindCheckBox(vst, cbVST);
    auto* dsp = new QCheckBox(group);
    dsp->setObjectName(cbWadsp.Name);
    dsp->setGeometry(2 * kInset + column, 4, column, kRow);
    controls::BindCheckBox(dsp, cbWadsp);
    // the lists fill the group down to the buttons' row
    const int listTop = 4 + kRow + 2, buttons = height - kRow - 2 - kInset, listHeight = buttons - 4 - listTop;
    // The VST list covers the full width, in the same rectangle as the two lists below it;
    // BindVisible ties each widget to its own list's visibility.
    MakeList(group, VSTList, kInset, listTop, width - 2 * kInset, listHeight)->setObjectName(VSTList.Name);
    MakeList(group, DSPList, kInset, listTop, column, listHeight)->setObjectName(DSPList.Name);
    // The module list is kRow shorter to leave room for the description label, which sits in the
    // rectangle directly under it.
    MakeList(group, DSPModules, 2 * kInset + column, listTop, column, listHeight - kRow)->setObjectName(DSPModules.Name);
    auto* descript = new QLabel(group);
    descript->setGeometry(2 * kInset + column, listTop + listHeight - kRow, column, kRow);
    controls::BindLabel(descript, DSPDescript);
    int x = kInset;
    // The buttons go left to right at x = 6, 82 and 158.
    for (Button* b : {&btnConfig, &btnStart, &btnStop}) {
        MakeButton(group, *b, x, buttons)->setObjectName(b->Name);
        x += kButtonWidth + kInset;
    }
}
