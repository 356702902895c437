// Qt views show the control objects' state and route the user's actions to their handlers.
#include "controls/form/views.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace controls;

TEST(Views, ActionFollowsTheItemAndLeavesTheCheckMarkToTheHandler)
{
    MenuItem item;
    item.Caption = "Random";
    int clicks = 0;
    item.OnClick = [&](MenuItem* sender) {
        ++clicks;
        sender->setChecked(!sender->checked());  // the handler toggles, as the player's handlers do
    };
    QAction action;
    BindAction(&action, item);
    EXPECT_EQ(action.text(), QStringLiteral("Random"));
    // One trigger runs OnClick once, and the handler's toggle shows in both the item and the
    // action.
    action.trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item.checked());
    EXPECT_TRUE(action.isChecked());
    item.OnClick = [&](MenuItem*) { ++clicks; };  // a handler that refuses to toggle
    // The second handler leaves the item checked, and the action, which would toggle itself, must
    // stay checked to match.
    action.trigger();
    EXPECT_TRUE(item.checked());
    EXPECT_TRUE(action.isChecked()) << "the action must show the item's state, not its own toggle";
    // Later changes to the item's enabled state and caption are pushed to the bound action.
    item.setEnabled(false);
    EXPECT_FALSE(action.isEnabled());
    item.setCaption("Shuffle");
    EXPECT_EQ(action.text(), QStringLiteral("Shuffle"));
}

TEST(Views, WidgetsRouteUserInputAndFollowCode)
{
    CheckBox cb;
    int cbClicks = 0;
    cb.OnClick = [&](CheckBox*) { ++cbClicks; };
    QCheckBox box;
    BindCheckBox(&box, cb);
    // A user click sets the control's check state and runs OnClick.
    box.click();
    EXPECT_TRUE(cb.checked());
    EXPECT_EQ(cbClicks, 1);
    // Setting the state from code also runs OnClick, taking the count to 2, and unchecks the box.
    cb.setChecked(false);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(cbClicks, 2);

    ComboBox cmb;
    cmb.Items = {"a", "b", "c"};
    int changes = 0;
    cmb.OnChange = [&](ComboBox*) { ++changes; };
    QComboBox combo;
    BindComboBox(&combo, cmb);
    // Binding fills the combo from Items, so it holds three entries.
    EXPECT_EQ(combo.count(), 3);
    // A change made from code moves the combo without running OnChange; only the user's activation
    // does that.
    cmb.setItemIndex(2);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changes, 0);
    emit combo.activated(1);
    EXPECT_EQ(cmb.itemIndex(), 1);
    EXPECT_EQ(changes, 1);

    Edit ed;
    QString seen;
    ed.OnChange = [&](Edit* e) { seen = e->text(); };
    QLineEdit line;
    BindEdit(&line, ed);
    // textEdited carries the user's edit to OnChange. setText from code then updates the line
    // edit.
    emit line.textEdited("typed");
    EXPECT_EQ(seen, QStringLiteral("typed"));
    ed.setText("from code");
    EXPECT_EQ(line.text(), QStringLiteral("from code"));
}
