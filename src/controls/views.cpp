#include "controls/views.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>

namespace controls {

void BindAction(QAction* action, MenuItem& item)
{
    QPointer<QAction> a(action);
    auto sync = [a, &item] {
        if (!a)
            return;
        QSignalBlocker block(a);
        a->setText(item.Caption);
        a->setCheckable(true);
        a->setChecked(item.checked());
        a->setEnabled(item.enabled());
        a->setVisible(item.visible());
    };
    sync();
    item.addListener(sync);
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
        if (current != state.Items) {
            b->clear();
            b->addItems(state.Items);
        }
        b->setCurrentIndex(state.itemIndex());
        b->setEnabled(state.enabled());
    };
    sync();
    state.addListener(sync);
    QObject::connect(box, &QComboBox::activated, box, [&state](int i) { state.userSelect(i); });
}

void BindEdit(QLineEdit* edit, Edit& state)
{
    QPointer<QLineEdit> e(edit);
    auto sync = [e, &state] {
        if (!e || e->text() == state.text())
            return;
        QSignalBlocker block(e);
        e->setText(state.text());
    };
    sync();
    state.addListener(sync);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&state](const QString& t) { state.setText(t); });
}

}  // namespace controls
