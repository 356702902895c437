// The effect plug-ins: the lists at start, the device page's effect controls, starting and stopping
// the LV2 effect (with its state file) or the LADSPA module on the mixer, and the restart after a
// re-open. LV2 takes the VST calls, LADSPA the Winamp DSP calls (engine/audio/effect_hosts.h).
#include "shell/form/main_form.h"

#include "engine/audio/effect_hosts.h"
#include "engine/effects.h"
#include "engine/form/output_routes.h"
#include "engine/form/vst_form.h"
#include "platform/folder_list.h"
#include "settings/form/options_form.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// The window a running LADSPA module's panel shows in; its corner goes back to vstForm's on Stop.
QPointer<TvstForm> g_dspWindow;

// Reports an edit to the settings only while the options page is active; control changes made
// while it is not active are not reported.
void MarkChanged(TForm1& d)
{
    if (d.OptionsActive)
        d.SettingsEdited();
}

// True when the output the window opens on is JACK or ALSA; for these, cbWadspClick also frees the
// visualisation stream and the mixer before the re-open.
bool PullOutput(const TMainForm& m)
{
    const int type = engine_form::ItemType(m, m.OpenOutputItem);
    return type == engine::otJack || type == engine::otAlsa;
}

void ShowEffectLists(TForm1& d)
{
    // The DSP lists also show whenever the LV2 box is disabled, e.g. while the LV2 scan still runs
    // (ListEffectPlugins disables cbVST until ShowVstEffects) or when it found nothing.
    const bool dsp = d.cbWadsp.checked() || !d.cbVST.enabled();
    d.DSPList.setVisible(dsp);
    d.DSPDescript.setVisible(dsp);
    d.DSPModules.setVisible(dsp);
    d.VSTList.setVisible(!dsp);
}

void EnableEffectButtons(TForm1& d)
{
    // The buttons stay enabled if either kind of effect is available, even when neither box is
    // checked.
    const bool any = d.cbVST.enabled() || d.cbWadsp.enabled();
    d.btnConfig.setEnabled(any);
    d.btnStart.setEnabled(any);
    d.btnStop.setEnabled(any);
}

// The effects each bundle of the folder offers that load as the player will run them (worker side).
std::vector<TMainForm::ListedEffect> ScanVstFolder(const QString& vstDir)
{
    std::vector<TMainForm::ListedEffect> found;
    for (const QString& bundleName : platform::ListFolder(vstDir, {u'*' + engine::kVstExt}, QDir::Dirs | QDir::Hidden)) {
        const QString bundle = vstDir + bundleName;
        const std::vector<std::string> uris = audio::VstBundleEffects(bundle.toUtf8().constData());
        for (const std::string& uri : uris) {
            const QString u = QString::fromStdString(uri);
            const QString source = uris.size() > 1 ? bundle + u'#' + u : bundle;
            const std::uint32_t h = audio::VstChannelSetDSP(0, source.toUtf8().constData(), audio::VST_KEEP_CHANS, engine::kVstPriority);
            if (!h)
                continue;
            audio::VstChannelRemoveDSP(0, h);
            found.push_back({engine::EffectCaption(bundleName, u, uris.size() > 1), source});
        }
    }
    return found;
}

QStringList Captions(const controls::ListView& list)
{
    QStringList c;
    for (int i = 0; i < list.Count(); ++i)
        c << list.Item(i)->Caption;
    return c;
}

}  // namespace

void TMainForm::ListEffectPlugins()
{
    // Without a mixer both boxes are disabled and unchecked, so no effect can be marked to start.
    // Otherwise LADSPA files are listed here at once, while the LV2 scan runs off the window's
    // thread.
    Step("ListEffectPlugins");
    if (!Form1)
        return;
    TForm1& d = *Form1;
    d.VSTList.Clear();
    d.DSPList.Clear();
    if (!MixerAvailable) {
        d.cbVST.setEnabled(false);
        d.cbWadsp.setEnabled(false);
        d.cbVST.setChecked(false);
        d.cbWadsp.setChecked(false);
        EnableEffectButtons(d);
        return;
    }
    // Each effect a bundle offers is loaded once for the test, as the player will run it.
    d.cbVST.setEnabled(false);
    const QString vstDir = AppDir + engine::kVstFolder;
    VstListShown = false;
    // The worker queues TakeVstList onto the window's thread before it returns its list. The
    // future is shared so that TakeVstList can read it while UnloadEffectHosts can still wait on
    // it.
    VstListing = std::async(std::launch::async, [this, vstDir] {
                     std::vector<ListedEffect> found = ScanVstFolder(vstDir);
                     QMetaObject::invokeMethod(this, [this] { TakeVstList(); }, Qt::QueuedConnection);
                     return found;
                 }).share();
    for (const QString& file : platform::ListFolder(AppDir + engine::kDspFolder, {u'*' + engine::kDspExt}))
        d.DSPList.Add()->Caption = QFileInfo(file).completeBaseName();
    WadspReady = true;

    // The box is enabled before the stored row is selected, and unchecked afterwards only if the
    // list turned out empty.
    d.cbWadsp.setEnabled(d.DSPList.Count() > 0);
    // selecting runs the select handler, which lists the modules
    d.DSPList.SetItemIndex(engine::StoredItem(Captions(d.DSPList), d.DSPList.Hint, engine::kDspExt));
    if (!d.cbWadsp.enabled())
        d.cbWadsp.setChecked(false);
    ShowEffectLists(d);
    EnableEffectButtons(d);
}

void TMainForm::ShowVstEffects(const std::vector<ListedEffect>& effects)
{
    if (!Form1)
        return;
    TForm1& d = *Form1;
    d.VSTList.Clear();
    for (const ListedEffect& e : effects) {
        ListItem* row = d.VSTList.Add();
        row->Caption = e.caption;
        // SubItems[0] keeps the scanned source, which btnStartClick loads; the caption only
        // matches the stored path.
        row->SubItems = {e.source};
    }
    VstLibLoaded = d.VSTList.Count() > 0;
    d.cbVST.setEnabled(VstLibLoaded);
    d.VSTList.SetItemIndex(engine::StoredItem(Captions(d.VSTList), d.VSTList.Hint, engine::kVstExt));
    if (!d.cbVST.enabled())
        d.cbVST.setChecked(false);
    ShowEffectLists(d);
    EnableEffectButtons(d);
    // an effect an open could not start while the list was unknown starts now
    if (d.cbVST.checked() && TForm1::PluginRunning(d.VSTList) && !VstHandle && MixerStream && StreamOpen)
        d.btnStartClick(&d);
}

void TMainForm::TakeVstList()
{
    // VstListShown makes the list show once. valid() is false when no scan was started. get() may
    // briefly wait, since the queued call is posted before the worker returns.
    if (VstListShown || !VstListing.valid())
        return;
    VstListShown = true;
    ShowVstEffects(VstListing.get());
}

void TMainForm::StopEffects()
{
    Step("StopEffects");
    // A null sender keeps the running marks, so the effect starts again the next time
    // btnStartClick runs.
    if (Form1 && Form1->EffectsStarted())
        Form1->btnStopClick(nullptr);
}

void TMainForm::UnloadEffectHosts()
{
    Step("UnloadEffectHosts");
    // The scan loads effects in the host, so it must end before the handles and the hosts are
    // freed.
    if (VstListing.valid())
        VstListing.wait();
    ForgetEffectHandles();
    audio::EffectHostsFree();
}

void TForm1::BindEffectControls()
{
    cbWadsp.Caption = QStringLiteral("Winamp DSP");
    // Both boxes share one handler, which keeps at most one of them checked and re-opens the
    // playing entry.
    cbVST.OnClick = [this](CheckBox* s) { cbWadspClick(s); };
    cbWadsp.OnClick = [this](CheckBox* s) { cbWadspClick(s); };
    btnStart.OnClick = [this](Label*) { btnStartClick(this); };
    btnStop.OnClick = [this](Label*) { btnStopClick(this); };
    btnConfig.OnClick = [this](Label*) { btnConfigClick(); };
    VSTList.OnSelectItem = [this](controls::ListView*, ListItem*, bool selected) {
        if (selected)
            VSTListSelectItem();
    };
    DSPList.OnSelectItem = [this](controls::ListView*, ListItem*, bool selected) {
        if (selected)
            DSPListSelectItem();
    };
    DSPModules.OnSelectItem = [this](controls::ListView*, ListItem* item, bool selected) {
        if (selected && item) {
            DSPDescript.setCaption(item->Caption);
            MarkChanged(*this);
        }
    };
}

void TForm1::VSTListSelectItem()
{
    if (const ListItem* row = VSTList.Selected())
        VSTList.Hint = MainForm->AppDir + engine::kVstFolder + row->Caption + engine::kVstExt;
    MarkChanged(*this);
}

void TForm1::DSPListSelectItem()
{
    if (const ListItem* row = DSPList.Selected()) {
        DSPList.Hint = MainForm->AppDir + engine::kDspFolder + row->Caption + engine::kDspExt;
        // Selecting a LADSPA file lists its modules right away, from the path just stored in the
        // hint.
        ListDspModules();
    }
    MarkChanged(*this);
}

void TForm1::ListDspModules()
{
    if (!DSPList.Selected())
        return;
    DSPModules.Clear();
    DSPDescript.setCaption(QString());
    // The library is loaded only to count and name its modules, then freed; the position and size
    // passed here don't matter.
    const audio::HWADSP lib = audio::WadspLoad(DSPList.Hint.toUtf8().constData(), 5, 5, 100, 100, nullptr);
    for (int m = 0; m < audio::WadspGetModuleCount(lib); ++m)
        DSPModules.Add()->Caption = QString::fromStdString(audio::WadspGetModuleName(lib, m));
    if (lib)
        audio::WadspFreeDSP(lib);
    if (DSPModules.Count() == 0)
        return;
    // The stored module index is applied only while this window is hidden (the start-up listing).
    // Once shown, the user's choice stands, with the first module as the fallback.
    if (!isVisible() && StoredDspModule() >= 0 && StoredDspModule() < DSPModules.Count())
        DSPModules.SetItemIndex(StoredDspModule());
    if (DSPModules.ItemIndex() < 0)
        DSPModules.SetItemIndex(0);
    DSPDescript.setCaption(DSPModules.Selected()->Caption);
}

void TForm1::cbWadspClick(CheckBox* sender)
{
    TMainForm& m = *MainForm;
    // Checking one box while the other is checked unchecks the other and stops there.
    if (cbVST.checked() && cbWadsp.checked()) {
        (sender == &cbWadsp ? cbVST : cbWadsp).setChecked(false);
        return;
    }
    if (cbVST.enabled())
        ShowEffectLists(*this);
    const bool wasOpen = m.StreamOpen;
    // The position is taken before the channel is freed, so the re-open resumes where playback
    // was.
    const int position = m.Position;
    if (wasOpen)
        m.FreePlayingChannel();
    const bool pull = PullOutput(m);
    if (pull) {
        m.StopVisualisation();
        m.FreeVisStream();
    }
    // Any running effect is stopped with this as the sender, which clears its running mark. This
    // happens before the mixer is freed, so the DSP removal still has its channel.
    if (EffectsStarted() || AnyPluginRunning())
        btnStopClick(this);
    if (pull && m.MixerStream) {
        audio::ChannelFree(m.MixerStream);
        m.MixerStream = 0;
    }
    if (wasOpen)
        m.ReopenPlayingEntry(position);
    MarkChanged(*this);
}

void TForm1::btnStartClick(QObject* sender)
{
    (void)sender;
    TMainForm& m = *MainForm;
    if (cbVST.checked()) {
        // A running LV2 effect is stopped first, so only one handle is ever kept in VstHandle.
        if (m.VstHandle)
            btnStopClick(nullptr);
        // The effect is marked running even when it cannot load now, so a later open or
        // ShowVstEffects can start it.
        SetPluginRunning(VSTList, true);
        const ListItem* row = VSTList.Selected();
        // A stored path picks from the scanned list by name; it never names the code to load.
        if (row && m.MixerStream && engine::StoredItem({row->Caption}, VSTList.Hint, engine::kVstExt) == 0) {
            m.VstHandle = audio::VstChannelSetDSP(m.MixerStream, row->SubItems.value(0).toUtf8().constData(),
                                                  audio::VST_KEEP_CHANS, engine::kVstPriority);
        }
        if (m.VstHandle) {
            QFile state(engine::StateFileOf(VSTList.Hint));
            if (state.open(QIODevice::ReadOnly))
                ApplyVstState(m.VstHandle, engine::DecodeVstState(state.readAll(), audio::VstGetParamCount(m.VstHandle)));
            if (m.vstForm) {
                m.vstForm->ShowEffect(m.VstHandle);
                m.vstForm->show();
            }
        }
        MarkChanged(*this);
    }
    if (cbWadsp.checked()) {
        if (m.WadspDspHandle || m.WadspPlugin)
            btnStopClick(nullptr);
        SetPluginRunning(DSPList, true);
        const QPoint at = m.vstForm ? m.vstForm->pos() : QPoint();
        if (DSPList.Selected() && m.MixerStream)
            m.WadspPlugin = audio::WadspLoad(DSPList.Hint.toUtf8().constData(), at.x(), at.y(), 100, 100, nullptr);
        // The DSP is set on the mixer only if the chosen module starts; otherwise WadspPlugin
        // stays loaded without a handle, and btnStopClick frees it.
        if (m.WadspPlugin && audio::WadspStart(m.WadspPlugin, DSPModules.ItemIndex(), 0))
            m.WadspDspHandle = audio::WadspChannelSetDSP(m.WadspPlugin, m.MixerStream, engine::kWadspPriority);
        // A DSP plug-in keeps its own settings between sessions; LADSPA keeps none, so the host does.
        QFile state(engine::DspStateFileOf(DSPList.Hint, DSPModules.ItemIndex()));
        if (m.WadspDspHandle && state.open(QIODevice::ReadOnly))
            ApplyVstState(m.WadspDspHandle, engine::DecodeVstState(state.readAll(), audio::VstGetParamCount(m.WadspDspHandle)));
        MarkChanged(*this);
    }
    // Without a mixer yet (a pull output before the first open) only the marks are set: the next
    // open starts the effect.
    SetEffectsStarted(m.MixerStream != 0);
}

void TForm1::btnStopClick(QObject* sender)
{
    TMainForm& m = *MainForm;
    if (PluginRunning(VSTList)) {
        if (m.VstHandle) {
            engine::TVstState state;
            ReadVstState(m.VstHandle, state);
            engine::WriteVstState(engine::StateFileOf(VSTList.Hint), state);
            audio::VstChannelRemoveDSP(m.MixerStream, m.VstHandle);
            // a restart (no sender while playing) keeps the editor window up
            if (m.vstForm && !(m.PlayStarted && !sender)) {
                m.vstForm->close();
                m.vstForm->ShowEffect(0);
            }
            m.VstHandle = 0;
        }
        // Only a real click clears the running mark; a null sender keeps it so the effect comes
        // back.
        if (sender) {
            SetPluginRunning(VSTList, false);
            SettingsEdited();
        }
    }
    if (PluginRunning(DSPList)) {
        if (m.WadspDspHandle || m.WadspPlugin) {
            // A visible LADSPA window hands its position to vstForm, so both windows open at the
            // same place next time.
            if (g_dspWindow && g_dspWindow->isVisible() && m.vstForm) {
                m.vstForm->move(g_dspWindow->pos());
                SettingsEdited();
            }
            if (g_dspWindow) {
                g_dspWindow->close();
                g_dspWindow->ShowEffect(0);
            }
            if (m.WadspDspHandle) {
                engine::TVstState state;
                ReadVstState(m.WadspDspHandle, state);
                // The module index comes from the running plug-in rather than the list, so the
                // state goes to the file of the module that ran, even if the selection has
                // changed.
                engine::WriteVstState(engine::DspStateFileOf(DSPList.Hint, audio::WadspGetModule(m.WadspPlugin)), state);
            }
            audio::WadspFreeDSP(m.WadspPlugin);
            m.WadspDspHandle = 0;
            m.WadspPlugin = 0;
        }
        if (sender) {
            SetPluginRunning(DSPList, false);
            SettingsEdited();
        }
    }
    SetEffectsStarted(false);
}

void TForm1::btnConfigClick()
{
    TMainForm& m = *MainForm;
    if (m.VstHandle && m.vstForm) {
        m.vstForm->show();
    } else if (m.WadspDspHandle) {
        // The LADSPA window is made once and kept on close (WA_DeleteOnClose off), so later clicks
        // reuse it.
        if (!g_dspWindow) {
            g_dspWindow = new TvstForm(nullptr, false);
            g_dspWindow->setAttribute(Qt::WA_DeleteOnClose, false);
            g_dspWindow->setWindowTitle(QStringLiteral("LADSPA Config"));
        }
        if (m.vstForm)
            g_dspWindow->move(m.vstForm->pos());
        g_dspWindow->ShowEffect(m.WadspDspHandle);
        g_dspWindow->show();
    }
}

void TForm1::ApplyVstState(std::uint32_t handle, const engine::TVstState& state)
{
    if (!handle)
        return;
    // A stored program outside the effect's range is ignored.
    if (state.Program >= 0 && state.Program < audio::VstGetProgramCount(handle))
        audio::VstSetProgram(handle, state.Program);
    // Only as many parameters as both sides have are set. Example: an effect with 8 parameters and
    // a file holding 5 gets its first 5 set, and the rest keep their values.
    const int n = std::min(audio::VstGetParamCount(handle), int(state.Params.size()));
    for (int i = 0; i < n; ++i)
        audio::VstSetParam(handle, i, state.Params[size_t(i)]);
}

void TForm1::ReadVstState(std::uint32_t handle, engine::TVstState& state)
{
    // The state is reset first, so values from a previous effect never stay in Params.
    state = engine::TVstState{};
    state.Program = audio::VstGetProgram(handle);
    const int n = audio::VstGetParamCount(handle);
    for (int i = 0; i < n; ++i)
        state.Params.push_back(audio::VstGetParam(handle, i));
}
