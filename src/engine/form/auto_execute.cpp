// Auto execute on the window: the page's handlers over TForm1's controls, the arming when the dialog
// closes in mode 5, the idle tick's stop, start or power-off, and the manual commands' disarm.
#include "engine/form/auto_execute_runtime.h"

#include "engine/audio/audio.h"
#include "platform/background_write.h"
#include "platform/runtime.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"
#include "shell/test_trace.h"

#include <QLocale>

namespace {

// The panel's fixed position and width; its height comes from AutoPanelHeight in
// UpdateAutoExecuteState.
constexpr int kPanelLeft = 8, kPanelTop = 8, kPanelWidth = 290;

// Any sender other than the three named edits counts as the minute field, including edMin itself.
engine::AutoField fieldOf(const TForm1& o, const Edit* e)
{
    if (e == &o.EditMinutes)
        return engine::AutoField::Minutes;
    if (e == &o.edDay)
        return engine::AutoField::Day;
    if (e == &o.edHour)
        return engine::AutoField::Hour;
    return engine::AutoField::Minute;
}

// One run of the fields' change handler; rollOver turns a moment already past today into tomorrow.
void convertFields(TForm1& o, TMainForm& m, Edit* sender, bool rollOver)
{
    // Guards against re-entry: setText below fires OnChange, which lands here again.
    if (o.AutoFieldsBeingSet())
        return;
    o.SetAutoFieldsBeingSet(true);  // the texts set here run this handler again
    const engine::AutoFields current{o.EditMinutes.text(), o.edDay.text(), o.edHour.text(), o.edMin.text()};
    const bool playing = m.StreamOpen && !m.IsPaused();
    const engine::AutoField field = fieldOf(o, sender);
    // Remembers that a moment was typed, so AutoMomentLeft later reruns the conversion with
    // rollOver.
    o.AutoMomentTyped = !rollOver && field != engine::AutoField::Minutes;
    const engine::AutoConversion r =
        engine::ConvertAutoFields(current, field, platform::LocalNow().time(), playing, rollOver);
    o.EditMinutes.setText(r.fields.minutes);
    o.edDay.setText(r.fields.day);
    o.edHour.setText(r.fields.hour);
    o.edMin.setText(r.fields.minute);
    // Hint keeps the last committed text; UpdateAutoExecuteState restores the fields from it.
    if (r.commitMoment)
        for (Edit* e : {&o.edDay, &o.edHour, &o.edMin})
            e->Hint = e->text();
    if (r.commitMinutes)
        o.EditMinutes.Hint = o.EditMinutes.text();
    o.SetAutoFieldsBeingSet(false);
    // Marks the settings as edited only while the options page is active.
    if (o.OptionsActive)
        o.SettingsEdited();
}

// A text set without running the change handler for it.
void setQuietly(TForm1& o, Edit& e, const QString& text)
{
    // Setting the guard makes the change handler that setText fires return at once.
    o.SetAutoFieldsBeingSet(true);
    e.setText(text);
    o.SetAutoFieldsBeingSet(false);
}

platform::UiLanguage languageOf(const TMainForm& m)
{
    return m.UiLang;
}

}  // namespace

void TForm1::BindAutoExecutePage()
{
    pnAutoshut.setBounds(kPanelLeft, kPanelTop, kPanelWidth, engine::kAutoMomentRowBottom);
    pnAutoshut.setVisible(false);
    // Both check boxes share one handler, which keeps them mutually exclusive.
    cbAutostop.OnClick = cbAutoshut.OnClick = [this](CheckBox* s) { cbAutostopClick(s); };
    cbMinutes.OnClick = [this](CheckBox* s) { cbMinutesClick(s); };
    for (Edit* e : {&EditMinutes, &edDay, &edHour, &edMin})
        e->OnChange = [this](Edit* s) { EditMinutesChange(s); };
}

void TForm1::cbAutostopClick(CheckBox* sender)
{
    // Ignored unless the options page is active and the main window exists.
    if (!OptionsActive || !MainForm)
        return;
    if (sender->checked())
        (sender == &cbAutostop ? cbAutoshut : cbAutostop).setChecked(false);
    MainForm->UpdateAutoExecuteState();
    SettingsEdited();
}

void TForm1::cbMinutesClick(CheckBox*)
{
    // The edit follows the check box even when no main window exists yet.
    EditMinutes.setEnabled(cbMinutes.checked());
    if (!MainForm)
        return;
    MainForm->UpdateAutoExecuteState();
    if (OptionsActive)
        SettingsEdited();
}

void TForm1::EditMinutesChange(Edit* sender)
{
    if (MainForm)
        convertFields(*this, *MainForm, sender, false);
}

void TForm1::AutoMomentLeft()
{
    // Runs only after a typed moment; rollOver turns a time already past today into tomorrow.
    if (MainForm && AutoMomentTyped)
        convertFields(*this, *MainForm, &edMin, true);
}

TMainForm::AutoExecuteRuntime& TMainForm::autoRuntime()
{
    // Created on first use; both timers are set up and connected only here, once.
    if (!AutoRuntime) {
        AutoRuntime = std::make_shared<AutoExecuteRuntime>();
        QTimer& poll = AutoRuntime->tonePoll;
        // Checks every 33 ms whether the tone has finished, then ends it.
        poll.setInterval(33);
        connect(&poll, &QTimer::timeout, this, [this] {
            if (!ToneDone())
                return;
            EndTone();
        });
        QTimer& hour = AutoRuntime->fullHour;
        hour.setSingleShot(true);
        hour.setTimerType(Qt::PreciseTimer);
        connect(&hour, &QTimer::timeout, this, [this] {
            // Plays at most once until RadioToneDone is cleared, and only with radio mode on and
            // the stream open but paused.
            if (pmRadio.checked() && StreamOpen && RadioPaused() && !RadioToneDone) {
                RadioToneDone = true;
                PlayTone(600, 500, 1.0);
            }
        });
    }
    return *AutoRuntime;
}

void TMainForm::BindAutoExecuteCommands()
{
    // Both menu items open the same page.
    pmAutoShut.OnClick = pmAutoShut__.OnClick = [this](MenuItem* s) { pmAutoShutClick(s); };
    pmRadio.OnClick = [this](MenuItem* s) { pmRadioClick(s); };
}

void TMainForm::UpdateAutoExecuteState()
{
    if (!Form1)
        return;
    TForm1& o = *Form1;
    AutoExecuteRuntime& rt = autoRuntime();
    const bool playing = StreamOpen && !IsPaused();
    const bool stop = o.cbAutostop.checked(), shut = o.cbAutoshut.checked();
    pmAutoShut.setChecked(stop || shut);
    // An armed action whose check box is now unchecked is disarmed.
    if (rt.armed && !(rt.action == engine::AutoAction::Stop ? stop : shut))
        DisarmAutoExecute();
    // When neither action is chosen, a pending list's end is dropped.
    if (!stop && !shut && AutoShutLength == -1)
        AutoShutLength = 0;  // a list's end that no action waits for any more
    const engine::AutoCaptions c = engine::AutoExecuteCaptions(playing, o.cbMinutes.checked(), stop, shut, languageOf(*this));
    o.cbAutostop.setCaption(c.stop);
    o.cbAutoshut.setCaption(c.shut);
    // Armed shows the remaining minutes; stopped restores the moment fields from their Hints;
    // playing restores the minutes from its Hint. Each case then converts with rollOver so the
    // other fields follow.
    if (rt.armed) {
        // the armed target stays fixed: the page shows the countdown's minutes and their moment
        setQuietly(o, o.EditMinutes,
                   QString::number(engine::MinutesLeft(AutoShutStart, AutoShutLength, platform::CountdownMs() / 1000)));
        convertFields(o, *this, &o.EditMinutes, true);
    } else if (!playing) {
        for (Edit* e : {&o.edDay, &o.edHour, &o.edMin})
            setQuietly(o, *e, e->Hint);
        convertFields(o, *this, &o.edMin, true);
    } else {
        setQuietly(o, o.EditMinutes, o.EditMinutes.Hint);
        convertFields(o, *this, &o.EditMinutes, true);
    }
    // While stopped, only the minutes edit is usable; while playing, it is usable only with
    // cbMinutes checked.
    if (!playing) {
        o.cbMinutes.setEnabled(false);
        o.EditMinutes.setEnabled(true);
    } else {
        o.cbMinutes.setEnabled(true);
        o.EditMinutes.setEnabled(o.cbMinutes.checked());
    }
    const QRect panel = o.pnAutoshut.Bounds;
    o.pnAutoshut.setBounds(panel.left(), panel.top(), panel.width(), engine::AutoPanelHeight(o.cbMinutes.checked(), playing));
    // the page's size is the dialog's next time it shows too, not only while it is open
    if (o.Mode() == settings::omAutoExecute)
        o.SetClientSize(o.ClientWidth, o.pnAutoshut.Height() + 2 * o.pnAutoshut.Top());
    pmAutoShut.setCaption(c.menu);
    pmAutoShut__.setChecked(pmAutoShut.checked());
    pmAutoShut__.setCaption(c.menu);
}

void TMainForm::pmAutoShutClick(MenuItem*)
{
    // The popup is closed before the dialog opens.
    SetPopupOpen(false);
    if (!Form1)
        return;
    // Mode, page and state are set before showing, so the dialog opens with current captions and
    // size.
    Form1->SetMode(settings::omAutoExecute);
    ShowOptionsPage();
    UpdateAutoExecuteState();
    ShowOptionsForm();
}

void TMainForm::ArmAutoExecute()
{
    // Any previous arming is released first, so an early return leaves nothing armed.
    DisarmAutoExecute();
    if (!Form1)
        return;
    Form1->AutoMomentLeft();  // OK pressed in the moment's fields
    // Nothing is armed unless an action is checked.
    if (!pmAutoShut.checked())
        return;
    TForm1& o = *Form1;
    // a list's end while playing needs no countdown: AdvanceAfterTrack asks for the action
    if (!(o.cbMinutes.checked() || !StreamOpen || IsPaused()))
        return;
    // The start in whole seconds of the countdown clock, which the tick subtracts from.
    AutoShutStart = platform::CountdownMs() / 1000;
    const settings::AutoShutTime typed = settings::AutoShutMinutes(o.EditMinutes.text());
    if (typed.resetText)
        o.EditMinutes.setText(QString::number(typed.minutes));
    // Limited to between 0 and kMaxAutoMinutes plus one day, in minutes, then stored in seconds:
    // 90 minutes becomes 5400.
    AutoShutLength = std::clamp<qint64>(typed.minutes, 0, engine::kMaxAutoMinutes + engine::kMinutesPerDay) * 60;
    AutoExecuteRuntime& rt = autoRuntime();
    rt.armed = true;
    rt.action = o.cbAutostop.checked() ? engine::AutoAction::Stop : engine::AutoAction::Shut;
    // The inhibitor is held under the chosen action's caption until DisarmAutoExecute releases it.
    rt.inhibitor.Take(rt.action == engine::AutoAction::Stop ? o.cbAutostop.Caption : o.cbAutoshut.Caption);
    shell::TestTrace(QStringLiteral("AutoExecute armed %1").arg(AutoShutLength));
}

void TMainForm::DisarmAutoExecute()
{
    // Without a runtime, nothing was ever armed.
    if (!AutoRuntime)
        return;
    AutoRuntime->armed = false;
    AutoRuntime->action = engine::AutoAction::None;
    AutoRuntime->inhibitor.Release();
}

// False until the runtime exists.
bool TMainForm::AutoExecuteArmed() const { return AutoRuntime && AutoRuntime->armed; }

bool TMainForm::SleepInhibited() const { return AutoRuntime && AutoRuntime->inhibitor.Held(); }

bool TMainForm::AutoExecuteTick()
{
    // Nothing fires unless the menu item is checked.
    if (!Form1 || !pmAutoShut.checked())
        return false;
    TForm1& o = *Form1;
    engine::AutoTick t;
    t.autoShutChecked = true;
    t.stopChecked = o.cbAutostop.checked();
    t.shutChecked = o.cbAutoshut.checked();
    t.armed = AutoExecuteArmed();
    t.length = AutoShutLength;
    t.dialogActive = o.isVisible() && o.isActiveWindow();
    // Seconds since arming, on the same clock as AutoShutStart.
    t.elapsed = platform::CountdownMs() / 1000 - AutoShutStart;
    const engine::AutoAction action = engine::DecideAutoTick(t);
    if (action == engine::AutoAction::None)
        return false;
    // Disarmed before acting, so the action runs only once.
    DisarmAutoExecute();
    if (action == engine::AutoAction::Stop) {
        shell::TestTrace(QStringLiteral("AutoExecute stop"));
        // Three cases: a pending list's end has already stopped playback and is only cleared; an
        // open, paused stream goes through pmPlayClick; anything else goes through pmStopClick.
        if (AutoShutLength == -1)
            AutoShutLength = 0;  // the list's end has stopped playback already
        else if (StreamOpen && IsPaused())
            pmPlayClick(&pmPlay);
        else
            pmStopClick(nullptr);
        // Unchecking the action, then refreshing the page, keeps the tick from firing it again.
        o.cbAutostop.setChecked(false);
        UpdateAutoExecuteState();
        return true;
    }
    shell::TestTrace(QStringLiteral("AutoExecute shut"));
    if (AutoShutLength == -1)
        AutoShutLength = 0;
    o.cbAutoshut.setChecked(false);
    UpdateAutoExecuteState();
    // The dialog is closed before saving.
    if (o.isVisible())
        o.close();
    // the desktop ends the player with SIGTERM, but what the user has is on disk first
    SaveSettings();
    if (PlaylistChanged)
        SavePlaylist();
    // Waits for pending writes, so the files are complete before power-off is requested.
    platform::WaitForBackgroundWrites();
    // The result is only traced; the tick returns true either way.
    platform::PowerOff([](bool ok) {
        shell::TestTrace(ok ? QStringLiteral("PowerOff accepted") : QStringLiteral("PowerOff refused"));
    });
    return true;
}

void TMainForm::DisarmOnManualCommand()
{
    if (!Form1)
        return;
    TForm1& o = *Form1;
    // Timed means a minutes countdown is chosen or an arming already exists.
    const bool timed = o.cbMinutes.checked() || AutoExecuteArmed();
    if (engine::ManualCommandDisarms(o.cbAutostop.checked(), o.cbAutoshut.checked(), timed)) {
        o.cbAutostop.setChecked(false);
        o.cbAutoshut.setChecked(false);
    }
    // The page is refreshed even when nothing was disarmed.
    UpdateAutoExecuteState();
}
