// The global hot keys: the slots' chords grabbed on the X server, and the action a pressed one runs.
#include "shell/form/main_form.h"

#include "lang/language_table.h"
#include "library/delete_entries.h"
#include "library/track_rows.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/hotkey_plan.h"

#include <QFileInfo>

#include <algorithm>

void TMainForm::RegisterHotKeys()
{
    Step("RegisterHotKeys");
    if (!Form1)
        return;
    QStringList texts;
    // One text per hot-key edit, in slot order, is what PlanHotKeys turns into a chord or none for
    // each slot.
    for (const controls::Edit* e : Form1->HotKeyEdits())
        texts << e->text();
    const shell::HotKeyPlan plan = shell::PlanHotKeys(Form1->cbGlobal.checked(), texts);
    const bool any = std::any_of(plan.begin(), plan.end(), [](const auto& chord) { return chord.has_value(); });
    // The global key object is made only once some slot has a chord. Once made it stays, so a
    // later plan with no chords still reaches the loop and ungrabs each slot.
    if (!GlobalHotKeys && !any)
        return;  // no X connection for a player without global keys
    if (!GlobalHotKeys)
        GlobalHotKeys = std::make_unique<platform::GlobalKeys>([this](int id) { WMHotKey(id); });
    // Every slot is grabbed or ungrabbed each time, so a slot whose text was cleared releases the
    // chord it held before.
    for (int slot = 0; slot < shell::kHotKeySlots; ++slot) {
        // a slot that cannot be had (another client holds the chord) simply does not work
        if (plan[slot])
            GlobalHotKeys->grab(HotKeyIds[slot], *plan[slot]);
        else
            GlobalHotKeys->ungrab(HotKeyIds[slot]);
    }
}

void TMainForm::UnregisterHotKeys()
{
    Step("UnregisterHotKeys");
    // The object stays alive, so RegisterHotKeys can grab again later.
    if (GlobalHotKeys)
        GlobalHotKeys->ungrabAll();
}

void TMainForm::WMHotKey(int id)
{
    int slot = 0;
    // The slot is found by its id; an id held by no slot, or any key before the engine has
    // started, is ignored.
    while (slot < shell::kHotKeySlots && HotKeyIds[slot] != id)
        ++slot;
    if (slot == shell::kHotKeySlots || !EngineStarted)
        return;
    // While commands must wait, the same id is queued to rerun when the list goes idle, so the key
    // press is not lost.
    if (CommandsMustWait()) {
        RunWhenListIdle([this, id] { WMHotKey(id); });
        return;
    }
    Step(QStringLiteral("WMHotKey %1").arg(slot));
    // ActionSlot maps the slot to the action number these cases name; numbers without a case do
    // nothing.
    switch (shell::ActionSlot(slot)) {
    case 0: pmNextLs_Click(nullptr); break;
    case 1: pmPlayClick(nullptr); break;
    case 2: pmStopClick(&pmStop); break;
    case 3: pmRewind_Click(nullptr); break;
    case 4: pmForward_Click(nullptr); break;
    case 5: pmPrevClick(nullptr); break;
    case 6: pmNextClick(nullptr); break;
    case 7: ChangeVolume(2); break;
    case 8: ChangeVolume(1); break;
    case 9: ChangeVolume(0); break;
    case 10: pmMiniClick(nullptr); break;
    case 11: pmMinimizeClick(nullptr); break;
    case 16: pmPowerClick(nullptr); break;
    case shell::kTrueDeleteSlot: {
        // a chord other programs use too: deleting files for good from anywhere asks first
        const std::vector<int> selected = library::SelectedRows(MList);
        // Nothing happens without a selection or with MList hidden. The question shows the
        // selection count and the first selected file's name.
        if (selected.empty() || !MList.visible())
            return;
        const QString first = library::SubItem(MList.Item(selected.front()), library::tsLocation);
        const QString text = lang::MessageText(lang::Message::TrueDeleteQuestion, UiLang)
                                 .arg(selected.size())
                                 .arg(QFileInfo(first).fileName());
        // The second button, No, is the default, so a hasty confirmation keeps the files.
        if (ShowMessage(text, lbAbout.Caption, platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2)
            == platform::IDYES)
            pmDel_Click(&pmTrueDel_);
        break;
    }
    case 18: pmRandomClick(nullptr); break;
    case 19: pmTrackPlayClick(nullptr); break;
    case 20: pmVision_Click(nullptr); break;
    case 21: pmTsFormClick(nullptr); break;
    default: break;
    }
}
