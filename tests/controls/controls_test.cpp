/*
 * Tests which setters of the controls run their handlers and which stay silent, covering disabled
 * items, radio groups, timer restarts and list rows. The rows are checked by identity, index and
 * selection. The last test runs a seeded random walk of row changes against a plain vector copy.
 * After every change it compares each row, its index, its selection, the selection count and the
 * first selected row.
 */
#include "controls/control.h"
#include "controls/list_view.h"
#include "controls/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using namespace controls;

TEST(Controls, CheckedAndTextSettersFollowTheFrameworkSemantics)
{
    int checkClicks = 0, menuClicks = 0, editChanges = 0, comboChanges = 0, barChanges = 0;
    CheckBox cb;
    cb.OnClick = [&](CheckBox*) { ++checkClicks; };
    MenuItem mi;
    mi.OnClick = [&](MenuItem*) { ++menuClicks; };
    Edit ed;
    ed.OnChange = [&](Edit*) { ++editChanges; };
    ComboBox cmb;
    cmb.Items = {"a", "b"};
    cmb.OnChange = [&](ComboBox*) { ++comboChanges; };
    TrackBar tb;
    tb.Max = 10;
    tb.OnChange = [&](TrackBar*) { ++barChanges; };

    // Each step's counts are running totals after that step, so an unwanted handler call shows in
    // that step and every later one.
    struct Step { const char* what; std::function<void()> act; int check, menu, edit, combo, bar; };
    const Step steps[] = {
        {"check box set from code runs OnClick", [&] { cb.setChecked(true); }, 1, 0, 0, 0, 0},
        {"setting the same value runs nothing", [&] { cb.setChecked(true); }, 1, 0, 0, 0, 0},
        {"a user click toggles and runs OnClick", [&] { cb.click(); }, 2, 0, 0, 0, 0},
        {"menu check mark from code runs nothing", [&] { mi.setChecked(true); }, 2, 0, 0, 0, 0},
        {"menu click runs the handler", [&] { mi.click(); }, 2, 1, 0, 0, 0},
        {"edit text from code runs OnChange", [&] { ed.setText("x"); }, 2, 1, 1, 0, 0},
        {"combo index from code runs nothing", [&] { cmb.setItemIndex(1); }, 2, 1, 1, 0, 0},
        {"combo user choice runs OnChange", [&] { cmb.userSelect(0); }, 2, 1, 1, 1, 0},
        {"track bar position runs OnChange", [&] { tb.setPosition(4); }, 2, 1, 1, 1, 1},
        {"track bar clamps and runs on change", [&] { tb.setPosition(99); }, 2, 1, 1, 1, 2},
        {"track bar at max again runs nothing", [&] { tb.setPosition(10); }, 2, 1, 1, 1, 2},
    };
    // All five counters are checked after every step, and the step's text is named in any failure.
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(checkClicks, s.check) << s.what;
        EXPECT_EQ(menuClicks, s.menu) << s.what;
        EXPECT_EQ(editChanges, s.edit) << s.what;
        EXPECT_EQ(comboChanges, s.combo) << s.what;
        EXPECT_EQ(barChanges, s.bar) << s.what;
    }
    // The check box ends unchecked: it was set true, then the click toggled it off. The track bar
    // stays at 10 because 99 was clamped to Max.
    EXPECT_FALSE(cb.checked());
    EXPECT_TRUE(mi.checked());
    EXPECT_EQ(cmb.Text, QStringLiteral("a"));
    EXPECT_EQ(tb.position(), 10);
}

TEST(Controls, DisabledControlsIgnoreClicksAndHintIsPlainData)
{
    int n = 0;
    MenuItem mi;
    mi.OnClick = [&](MenuItem*) { ++n; };
    // A disabled menu item's click runs no handler.
    mi.setEnabled(false);
    mi.click();
    EXPECT_EQ(n, 0);
    CheckBox cb;
    // Hint, ShowHint and Tag are only stored and read back unchanged.
    cb.Hint = "C:/music";
    cb.ShowHint = true;
    cb.Tag = 7;
    EXPECT_EQ(cb.Hint, QStringLiteral("C:/music"));
    EXPECT_EQ(cb.Tag, 7);
}

TEST(Controls, RadioGroupKeepsOneChecked)
{
    RadioButton a, b, c;
    std::vector<RadioButton*> group{&a, &b, &c};
    // Every button points at the same vector, and that shared group is how checking one unchecks
    // the rest.
    for (auto* r : group)
        r->setGroup(&group);
    int clicks = 0;
    b.OnClick = [&](RadioButton*) { ++clicks; };
    // A check from code and then a user click on b leave only b checked, and b's OnClick runs
    // once. A later check from code on c unchecks b.
    a.setChecked(true);
    b.click();
    EXPECT_FALSE(a.checked());
    EXPECT_TRUE(b.checked());
    EXPECT_EQ(clicks, 1);
    c.setChecked(true);
    EXPECT_FALSE(b.checked());
}

TEST(Controls, TimerRestartsOnlyOnARealChange)
{
    Timer t(1000, true);
    // The base is read after construction, so only the calls below count.
    const int base = t.restarts();
    t.setInterval(1000);
    t.setEnabled(true);
    EXPECT_EQ(t.restarts(), base);
    t.setInterval(31);
    EXPECT_EQ(t.restarts(), base + 1);
    // Only the first disable is a real change. The second adds no restart, which gives base + 2 in
    // all.
    t.setEnabled(false);
    t.setEnabled(false);
    EXPECT_EQ(t.restarts(), base + 2);
    int fired = 0;
    t.OnTimer = [&] { ++fired; };
    t.fire();
    EXPECT_EQ(fired, 1);
}

TEST(Controls, ListViewRowsKeepIdentityAndIndex)
{
    ListView lv;
    // Five rows captioned "0" to "4". Row 3's pointer is kept to follow it through the changes.
    for (int i = 0; i < 5; ++i)
        lv.Add()->Caption = QString::number(i);
    ListItem* playing = lv.Item(3);
    // Deleting row 1 shifts the kept row from index 3 to 2. Moving 2 to 0 then puts it first.
    lv.Delete(1);
    EXPECT_EQ(playing->Index(), 2);
    lv.Move(2, 0);
    EXPECT_EQ(playing->Index(), 0);
    EXPECT_EQ(lv.Item(0)->Caption, QStringLiteral("3"));
    int selections = 0;
    // The handler counts selections only, not deselections.
    lv.OnSelectItem = [&](ListView*, ListItem*, bool s) { selections += s ? 1 : 0; };
    lv.SetItemIndex(2);
    EXPECT_EQ(lv.ItemIndex(), 2);
    EXPECT_EQ(selections, 1);
    // Selecting row 1 replaces row 2's selection, so the count stays 1.
    lv.SetItemIndex(1);
    EXPECT_EQ(lv.SelCount(), 1);
    // Row 0 is now the kept row itself.
    lv.Delete(0);
    EXPECT_EQ(playing->Index(), -1);  // a deleted row is detached, not freed under its holders
    lv.Insert(0)->Caption = "new";
    EXPECT_EQ(lv.Item(0)->Caption, QStringLiteral("new"));
    EXPECT_EQ(lv.Count(), 4);
    // Indices outside 0..Count()-1 give nullptr.
    EXPECT_EQ(lv.Item(-1), nullptr);
    EXPECT_EQ(lv.Item(4), nullptr);
}

// The list counts its selection and remembers where it starts; every change of the rows must keep
// both right. A seeded walk of random changes is checked against a plain copy after each one.
TEST(Controls, ListViewSelectionFollowsEveryChangeOfTheRows)
{
    ListView lv;
    std::vector<std::pair<ListItem*, bool>> ref;  // each row and whether it is selected, in order
    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 rng(20261217);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 5000; ++step) {
        const int n = lv.Count();
        // An empty list can only insert. Cases 0 and 1 give inserts two chances in eight.
        switch (n == 0 ? 0 : pick(8)) {
        case 0:
        case 1: {
            // pick(n + 1) also allows appending after the last row.
            const int at = pick(n + 1);
            ref.insert(ref.begin() + at, {lv.Insert(at), false});
            break;
        }
        case 2: {
            const int at = pick(n);
            lv.Delete(at);
            ref.erase(ref.begin() + at);
            break;
        }
        case 3: {
            // The copy mirrors the move as an erase at from followed by an insert at to.
            const int from = pick(n), to = pick(n);
            lv.Move(from, to);
            const auto row = ref[size_t(from)];
            ref.erase(ref.begin() + from);
            ref.insert(ref.begin() + to, row);
            break;
        }
        case 4: {
            // order[i] is the old index of the row that lands at i, which is how the copy is
            // rebuilt below.
            std::vector<int> order(size_t(n), 0);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), rng);
            // The focused row must stay focused at its new index after the reorder.
            ListItem* focused = lv.Item(lv.FocusedIndex);
            ASSERT_TRUE(lv.Reorder(order));
            if (focused)
                ASSERT_EQ(lv.Item(lv.FocusedIndex), focused) << "step " << step;
            std::vector<std::pair<ListItem*, bool>> moved;
            for (int old : order)
                moved.push_back(ref[size_t(old)]);
            ref = moved;
            break;
        }
        case 5: {  // one row alone, or none
            // A value of -1 selects no row, and every row's flag is cleared.
            const int at = pick(n + 1) - 1;
            lv.SetItemIndex(at);
            for (size_t i = 0; i < ref.size(); ++i)
                ref[i].second = int(i) == at;
            break;
        }
        // Cases 6 and 7 select or unselect one row and leave the others as they are.
        default: {
            const int at = pick(n);
            const bool on = pick(2) == 1;
            lv.SelectItem(lv.Item(at), on);
            ref[size_t(at)].second = on;
            break;
        }
        }
        // Every 1000 steps the list is cleared, so the walk also starts again from empty.
        if (step % 1000 == 999) {
            lv.Clear();
            ref.clear();
        }
        // The count and first selected row are recomputed from the copy. ItemIndex must equal the
        // first selected row, or -1 when none is selected.
        int count = 0, first = -1;
        for (size_t i = 0; i < ref.size(); ++i) {
            ASSERT_EQ(lv.Item(int(i)), ref[i].first) << "step " << step;
            ASSERT_EQ(ref[i].first->Index(), int(i)) << "step " << step;
            ASSERT_EQ(ref[i].first->Selected(), ref[i].second) << "step " << step << " row " << i;
            count += ref[i].second ? 1 : 0;
            if (ref[i].second && first < 0)
                first = int(i);
        }
        ASSERT_EQ(lv.SelCount(), count) << "step " << step;
        ASSERT_EQ(lv.ItemIndex(), first) << "step " << step;
    }
}
