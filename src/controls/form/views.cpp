#include "controls/form/views.h"

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace controls {

namespace {

// A view follows its control: `apply` runs now and on every change of the control, with the view's
// own signals blocked so that a program change never reads as the user's. A view that is gone is
// left alone. Returns the sync, for a view that must be put right after its own input.
template <typename View, typename State, typename Apply>
auto Follow(View* view, State& state, Apply apply)
{
    QPointer<View> v(view);
    auto sync = [v, &state, apply] {
        if (!v)
            return;
        QSignalBlocker block(v);
        apply(v.data(), state);
    };
    sync();
    state.addListener(sync);
    return sync;
}

// The control's own colour as the widget's background; an unset one leaves the widget's.
void ShowColour(QWidget* w, const UiColour& colour)
{
    if (!colour.isSet())
        return;
    QPalette pal = w->palette();
    pal.setColor(w->backgroundRole(), colour.value());
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

void BindAction(QAction* action, MenuItem& item)
{
    auto sync = Follow(action, item, [](QAction* a, MenuItem& item) {
        a->setText(item.Caption);
        // checkable only while checked: an unchecked item shows no empty box
        a->setCheckable(item.checked());
        a->setChecked(item.checked());
        a->setEnabled(item.enabled());
        a->setVisible(item.visible());
    });
    QObject::connect(action, &QAction::triggered, action, [&item, sync] {
        item.click();
        sync();  // the handler decides the check mark, not the action
    });
}

void BindCheckBox(QAbstractButton* box, CheckBox& state)
{
    Follow(box, state, [](QAbstractButton* b, CheckBox& state) {
        b->setText(state.Caption);
        b->setChecked(state.checked());
        b->setEnabled(state.enabled());
        b->setVisible(state.visible());
        ShowColour(b, state.Color);
    });
    QObject::connect(box, &QAbstractButton::clicked, box, [&state](bool c) { state.setChecked(c); });
}

void BindRadioButton(QRadioButton* button, RadioButton& state)
{
    Follow(button, state, [](QRadioButton* b, RadioButton& state) {
        b->setText(state.Caption);
        b->setChecked(state.checked());
        b->setEnabled(state.enabled());
    });
    QObject::connect(button, &QRadioButton::clicked, button, [&state] { state.setChecked(true); });
}

void BindComboBox(QComboBox* box, ComboBox& state)
{
    Follow(box, state, [](QComboBox* b, ComboBox& state) {
        QStringList current;
        for (int i = 0; i < b->count(); ++i)
            current << b->itemText(i);
        if (current != state.Items) {
            b->clear();
            b->addItems(state.Items);
        }
        b->setCurrentIndex(state.itemIndex());
        b->setEnabled(state.enabled());
    });
    QObject::connect(box, &QComboBox::activated, box, [&state](int i) { state.userSelect(i); });
}

void BindEdit(QLineEdit* edit, Edit& state)
{
    Follow(edit, state, [](QLineEdit* e, Edit& state) {
        // an unchanged text is not set again, so the caret stays where the user left it
        if (e->text() != state.text())
            e->setText(state.text());
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&state](const QString& t) { state.setText(t); });
}

void BindTrackBar(QSlider* slider, TrackBar& state)
{
    Follow(slider, state, [](QSlider* s, TrackBar& state) {
        s->setRange(state.Min, state.Max);
        s->setValue(state.position());
        s->setEnabled(state.enabled());
        s->setVisible(state.visible());
    });
    QObject::connect(slider, &QSlider::valueChanged, slider, [&state](int v) { state.userMove(v); });
}

void BindLabel(QLabel* label, Label& state)
{
    Follow(label, state, [](QLabel* l, Label& state) {
        l->setText(state.Caption);
        l->setEnabled(state.enabled());
        l->setVisible(state.visible());
        ShowColour(l, state.Color);
        if (state.FontColor.isSet()) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, state.FontColor.value());
            l->setPalette(pal);
        }
        if (state.Alignment)
            l->setAlignment(state.Alignment);
        if (state.FontHeight > 0 && l->font().pixelSize() != state.FontHeight) {
            QFont f = l->font();
            f.setPixelSize(state.FontHeight);
            l->setFont(f);
        }
    });
}

void BindVisible(QWidget* widget, Control& state)
{
    auto* label = dynamic_cast<Label*>(&state);
    Follow(widget, state, [label](QWidget* w, Control& state) {
        if (label && label->Bounds.isValid())
            w->setGeometry(label->Bounds);
        w->setEnabled(state.enabled());
        w->setVisible(state.visible());
    });
}

QMenu* BuildMenuView(PopupMenu& menu, QWidget* parent)
{
    auto* view = new QMenu(parent);
    view->setObjectName(menu.Name);
    QPointer<QMenu> v(view);
    auto sync = [v, &menu] {
        if (!v)
            return;
        v->setTitle(menu.Caption);
        v->menuAction()->setVisible(menu.visible());
        v->menuAction()->setEnabled(menu.enabled());
    };
    sync();
    menu.addListener(sync);
    for (const PopupMenu::Entry& e : menu.Entries()) {
        if (e.item)
            BindAction(view->addAction(e.item->Caption), *e.item);
        else if (e.subMenu)
            view->addMenu(BuildMenuView(*e.subMenu, view));
        else
            view->addSeparator();
    }
    QObject::connect(view, &QMenu::aboutToShow, view, [&menu] { menu.popup(); });
    return view;
}

}  // namespace controls
