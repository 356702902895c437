/*
 * Binds Qt widgets to control state objects. Each Bind function builds a sync lambda that copies
 * the state into the widget, runs it once, registers it as a listener of the state, and for input
 * widgets connects the user's signal back to a state setter. Where sync blocks the widget's
 * signals while writing, a model change does not echo back as a user action.
 */
#include "controls/views.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace controls {

void BindAction(QAction* action, MenuItem& item)
{
    // The QPointer goes null when the action is deleted, so the listener left on the item then
    // does nothing.
    QPointer<QAction> a(action);
    auto sync = [a, &item] {
        if (!a)
            return;
        // Keeps setChecked and the other setters from emitting signals back into the model while
        // the view is refreshed.
        QSignalBlocker block(a);
        a->setText(item.Caption);
        // checkable only while checked: an unchecked item shows no empty box
        a->setCheckable(item.checked());
        a->setChecked(item.checked());
        a->setEnabled(item.enabled());
        a->setVisible(item.visible());
    };
    sync();
    item.addListener(sync);
    // The action is the connection's context, so the connection goes away with the action; the
    // item is captured by reference and must outlive both.
    QObject::connect(action, &QAction::triggered, action, [&item, sync] {
        item.click();
        sync();  // the handler decides the check mark, not the action
    });
}

void BindCheckBox(QCheckBox* box, CheckBox& state)
{
    QPointer<QCheckBox> b(box);
    auto sync = [b, &state] {
        if (!b)
            return;
        QSignalBlocker block(b);
        b->setText(state.Caption);
        b->setChecked(state.checked());
        b->setEnabled(state.enabled());
        b->setVisible(state.visible());
    };
    sync();
    state.addListener(sync);
    // clicked is emitted for user clicks, not for the blocked setChecked in sync.
    QObject::connect(box, &QCheckBox::clicked, box, [&state](bool c) { state.setChecked(c); });
}

void BindRadioButton(QRadioButton* button, RadioButton& state)
{
    QPointer<QRadioButton> b(button);
    auto sync = [b, &state] {
        if (!b)
            return;
        QSignalBlocker block(b);
        b->setText(state.Caption);
        b->setChecked(state.checked());
        b->setEnabled(state.enabled());
    };
    sync();
    state.addListener(sync);
    // A click only ever checks; unchecking a radio button is left to the state when another one is
    // chosen.
    QObject::connect(button, &QRadioButton::clicked, button, [&state] { state.setChecked(true); });
}

void BindComboBox(QComboBox* box, ComboBox& state)
{
    QPointer<QComboBox> b(box);
    auto sync = [b, &state] {
        if (!b)
            return;
        QSignalBlocker block(b);
        QStringList current;
        for (int i = 0; i < b->count(); ++i)
            current << b->itemText(i);
        // The list is rebuilt only when its texts differ, so an ordinary refresh does not clear
        // and refill the box.
        if (current != state.Items) {
            b->clear();
            b->addItems(state.Items);
        }
        b->setCurrentIndex(state.itemIndex());
        b->setEnabled(state.enabled());
    };
    sync();
    state.addListener(sync);
    // activated is emitted for user choices only, so programmatic index changes never reach
    // userSelect.
    QObject::connect(box, &QComboBox::activated, box, [&state](int i) { state.userSelect(i); });
}

void BindEdit(QLineEdit* edit, Edit& state)
{
    QPointer<QLineEdit> e(edit);
    auto sync = [e, &state] {
        // Returning when the texts match keeps the cursor where the user is typing, since
        // textEdited leads back here through the state's listener.
        if (!e || e->text() == state.text())
            return;
        QSignalBlocker block(e);
        e->setText(state.text());
    };
    sync();
    state.addListener(sync);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&state](const QString& t) { state.setText(t); });
}

void BindTrackBar(QSlider* slider, TrackBar& state)
{
    QPointer<QSlider> s(slider);
    auto sync = [s, &state] {
        if (!s)
            return;
        QSignalBlocker block(s);
        s->setRange(state.Min, state.Max);
        s->setValue(state.position());
        s->setEnabled(state.enabled());
        s->setVisible(state.visible());
    };
    sync();
    state.addListener(sync);
    // valueChanged also fires for programmatic changes, but sync's QSignalBlocker silences those.
    QObject::connect(slider, &QSlider::valueChanged, slider, [&state](int v) { state.userMove(v); });
}

void BindLabel(QLabel* label, Label& state)
{
    QPointer<QLabel> l(label);
    auto sync = [l, &state] {
        if (!l)
            return;
        l->setText(state.Caption);
        l->setEnabled(state.enabled());
        l->setVisible(state.visible());
        // The palette is touched only for colours that are set, so an unset colour keeps the
        // label's own.
        if (state.Color.isSet() || state.FontColor.isSet()) {
            QPalette pal = l->palette();
            if (state.Color.isSet()) {
                pal.setColor(QPalette::Window, state.Color.value());
                l->setAutoFillBackground(true);
            }
            if (state.FontColor.isSet())
                pal.setColor(QPalette::WindowText, state.FontColor.value());
            l->setPalette(pal);
        }
    };
    sync();
    state.addListener(sync);
}

void BindVisible(QWidget* widget, Control& state)
{
    QPointer<QWidget> w(widget);
    // Only a Label carries Bounds; for any other control the geometry is left alone, as it is for
    // an invalid rectangle.
    auto* label = dynamic_cast<Label*>(&state);
    auto sync = [w, &state, label] {
        if (!w)
            return;
        if (label && label->Bounds.isValid())
            w->setGeometry(label->Bounds);
        w->setEnabled(state.enabled());
        w->setVisible(state.visible());
    };
    sync();
    state.addListener(sync);
}

}  // namespace controls
