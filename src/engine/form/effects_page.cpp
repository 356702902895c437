// The effect controls' widgets on the options dialog's device page: the two boxes, the plug-in and
// module lists (list views shown as list widgets), the module's description and the three buttons.
#include "controls/views.h"
#include "settings/form/options_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kTop = 232, kWidth = 306, kRow = 22, kListHeight = 56, kButtonWidth = 70;

// A list widget that shows a list view's rows and selects through it.
QListWidget* MakeList(QWidget* parent, controls::ListView& list, int x, int y, int w, int h)
{
    auto* view = new QListWidget(parent);
    view->setGeometry(x, y, w, h);
    controls::BindVisible(view, list);
    auto refresh = [view = QPointer<QListWidget>(view), &list] {
        if (!view)
            return;
        const QSignalBlocker block(view.data());
        view->clear();
        for (int i = 0; i < list.Count(); ++i)
            view->addItem(list.Item(i)->Caption);
        view->setCurrentRow(list.ItemIndex());
    };
    refresh();
    list.addListener(refresh);
    QObject::connect(view, &QListWidget::currentRowChanged, view, [&list](int row) {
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

void TForm1::BuildEffectWidgets(QWidget* page)
{
    auto* group = new QGroupBox(page);
    group->setGeometry(0, kTop, kWidth, page->height() > kTop ? page->height() - kTop : 124);
    controls::BindVisible(group, gbDsp);
    auto* vst = new QCheckBox(group);
    vst->setGeometry(6, 4, 140, kRow);
    controls::BindCheckBox(vst, cbVST);
    auto* dsp = new QCheckBox(group);
    dsp->setGeometry(150, 4, 140, kRow);
    controls::BindCheckBox(dsp, cbWadsp);
    const int listTop = 4 + kRow + 2;
    MakeList(group, VSTList, 6, listTop, kWidth - 12, kListHeight);
    MakeList(group, DSPList, 6, listTop, 140, kListHeight);
    MakeList(group, DSPModules, 150, listTop, kWidth - 156, kListHeight - kRow);
    auto* descript = new QLabel(group);
    descript->setGeometry(150, listTop + kListHeight - kRow, kWidth - 156, kRow);
    controls::BindLabel(descript, DSPDescript);
    const int buttons = listTop + kListHeight + 4;
    MakeButton(group, btnConfig, 6, buttons);
    MakeButton(group, btnStart, 12 + kButtonWidth, buttons);
    MakeButton(group, btnStop, 18 + 2 * kButtonWidth, buttons);
}
