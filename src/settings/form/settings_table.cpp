// The settings table and the rules its rows name. Each row is one key: its type, the reader that
// takes it (View: LoadViewSettings, Rest: LoadSettings), its default when absent, the numbers it
// accepts, and how its value reaches and leaves the window's state. Rows stand in write order.
#include "settings/form/settings_table.h"

#include "engine/form/output_routes.h"
#include "engine/form/vst_form.h"
#include "engine/output_devices.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/file_name.h"
#include "presentation/layout.h"
#include "presentation/view_modes.h"
#include "settings/form/options_form.h"
#include "settings/settings_rules.h"
#include "settings/shortcut.h"
#include "shell/form/main_form.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <type_traits>

using settings::KeyType;
using settings::Pass;
using settings::Range;
using settings::Value;

namespace {

constexpr KeyType Int = KeyType::Int, Bool = KeyType::Bool, Text = KeyType::Text, Float = KeyType::Float;
constexpr KeyType Chain = KeyType::TextChain;
constexpr Pass View = Pass::View, Rest = Pass::Rest;
// No default: an absent key leaves the state as it is.
const Value kKeep;

bool asBool(const Value& v) { return std::get<bool>(v); }
int asInt(const Value& v) { return std::get<int>(v); }
const QString& asText(const Value& v) { return std::get<QString>(v); }

using Read = std::function<void(SettingsLoad&, const Value&)>;
using Write = std::function<std::optional<Value>(SettingsSave&)>;
struct Binding {
    Read read;
    Write write;
};

SettingRow row(const char* key, KeyType type, Pass pass, Value def, Range range, Binding b)
{
    SettingRow r;
    r.key = key;
    r.type = type;
    r.pass = pass;
    r.def = std::move(def);
    r.range = range;
    r.read = std::move(b.read);
    r.write = std::move(b.write);
    return r;
}

SettingRow row(const char* key, KeyType type, Pass pass, Value def, Binding b)
{
    return row(key, type, pass, std::move(def), Range{}, std::move(b));
}

// --- bindings: how a value reaches a member of the window or of the options dialog and leaves it ---

template <class Owner>
Owner* owner(TMainForm& m, TForm1* d)
{
    if constexpr (std::is_same_v<Owner, TForm1>)
        return d;
    else
        return &m;
}

template <class Owner, class C, class Set, class Get>
Binding on(C Owner::*member, Set set, Get get)
{
    return {[member, set](SettingsLoad& l, const Value& v) { set(owner<Owner>(l.m, l.d)->*member, v); },
            [member, get](SettingsSave& s) -> std::optional<Value> {
                Owner* o = owner<Owner>(s.m, s.d);
                if (!o)
                    return std::nullopt;
                return Value(get(o->*member));
            }};
}

// A number or text kept in a member as it is.
template <class Owner, class T>
Binding field(T Owner::*member)
{
    return on(member, [](T& x, const Value& v) { x = std::get<T>(v); }, [](T& x) { return x; });
}

// A field of a member, such as a label's caption.
template <class Owner, class C, class Base, class T>
Binding member(C Owner::*object, T Base::*part)
{
    return on(object, [part](C& x, const Value& v) { x.*part = std::get<T>(v); }, [part](C& x) { return x.*part; });
}

template <class Owner, class C>
Binding tag(C Owner::*control)
{
    return on(control, [](C& x, const Value& v) { x.Tag = asInt(v); }, [](C& x) { return x.Tag; });
}

template <class C>
Binding hint(C TForm1::*control)
{
    return on(control, [](C& x, const Value& v) { x.Hint = asText(v); }, [](C& x) { return x.Hint; });
}

Binding box(CheckBox TForm1::*b)
{
    return on(b, [](CheckBox& x, const Value& v) { x.setChecked(asBool(v)); }, [](CheckBox& x) { return x.checked(); });
}

// A committed option: read into and written from the model, which the dialog's boxes show. Its
// default is the one settings::Options starts with.
template <class T>
Binding optionField(T settings::Options::*o)
{
    return {[o](SettingsLoad& l, const Value& v) { l.m.Options.*o = std::get<T>(v); },
            [o](SettingsSave& s) -> std::optional<Value> { return s.m.Options.*o; }};
}

// Menu items that show one check mark (an item and its copies in other menus): all are set, the
// first is written.
Binding checkMarks(std::initializer_list<MenuItem TMainForm::*> items)
{
    const std::vector<MenuItem TMainForm::*> all(items);
    return {[all](SettingsLoad& l, const Value& v) {
                for (MenuItem TMainForm::*m : all)
                    (l.m.*m).setChecked(asBool(v));
            },
            [first = all.front()](SettingsSave& s) -> std::optional<Value> { return (s.m.*first).checked(); }};
}

// A check mark whose true marks what the window does at its start.
Binding checkMarkAtStart(MenuItem TMainForm::*item, void (TMainForm::*markStart)())
{
    // the start clicks the marked item, and that click checks it: checked here, it would uncheck
    return {[markStart](SettingsLoad& l, const Value& v) {
                if (asBool(v))
                    (l.m.*markStart)();
            },
            [item](SettingsSave& s) -> std::optional<Value> { return (s.m.*item).checked(); }};
}

Binding slider(TrackBar TForm1::*s)
{
    return on(
        s, [](TrackBar& x, const Value& v) { x.setPosition(asInt(v)); }, [](TrackBar& x) { return x.position(); });
}

// An effect plug-in that was running: true marks it, which starts it later.
Binding running(controls::ListView TForm1::*list)
{
    return on(
        list,
        [](controls::ListView& x, const Value& v) {
            if (asBool(v))
                TForm1::SetPluginRunning(x, true);
        },
        [](controls::ListView& x) { return TForm1::PluginRunning(x); });
}

Binding writeOnly(Binding b)
{
    b.read = nullptr;
    return b;
}
Binding readAs(Read r, Binding b)
{
    b.read = std::move(r);
    return b;
}
Binding written(Write w) { return {nullptr, std::move(w)}; }

// Keys of the list that is open: not written while a temporary list is shown.
Binding listOnly(Binding b)
{
    b.write = [w = std::move(b.write)](SettingsSave& s) { return s.keepList ? w(s) : std::nullopt; };
    return b;
}
// Keys of the window's own state that are written only along with the options dialog's.
Binding withOptions(Binding b)
{
    b.write = [w = std::move(b.write)](SettingsSave& s) { return s.d ? w(s) : std::nullopt; };
    return b;
}

// The options are read only along with the dialog (LoadSettings), so only then written: a save
// without it keeps what the file holds.
template <class T>
SettingRow option(const char* key, T settings::Options::*o, Range range = {})
{
    return row(key, std::is_same_v<T, bool> ? Bool : Int, Rest, settings::Options{}.*o, range,
               withOptions(optionField(o)));
}

// A layout style: the file keeps whether it is chosen, read and written with the options (the
// load's rules then decide what shows); its default is the one settings::Options starts with.
SettingRow style(const char* key, settings::Options::Style settings::Options::*s, Read read = nullptr)
{
    Binding b{[s](SettingsLoad& l, const Value& v) { (l.m.Options.*s).chosen = asInt(v) == 1; },
              [s](SettingsSave& save) -> std::optional<Value> { return (save.m.Options.*s).chosen ? 1 : 0; }};
    if (read)
        b.read = std::move(read);
    return row(key, Int, Rest, (settings::Options{}.*s).chosen ? 1 : 0, {0, 1}, withOptions(std::move(b)));
}

// --- lists and identity ---

// Only a file name: a stored path must not reach outside the playlists folder.
void TakePlaylistName(SettingsLoad& l, const Value& v)
{
    const QString& name = asText(v);
    const QString file = l.m.AppDir + QStringLiteral("playlists/") + name;
    if (!name.isEmpty() && !name.contains(u'/') && name != QLatin1String("..") && platform::IsRegularFile(file))
        l.m.PlaylistFile = file;
}

std::optional<Value> WrittenPlaylistName(SettingsSave& s)
{
    TMainForm& m = s.m;
    if (m.StreamOpen && m.PlayingListIndex != -1 && m.ListView1.Item(m.PlayingListIndex))
        return m.ListView1.Item(m.PlayingListIndex)->Caption + QStringLiteral(".m3u8");
    return QFileInfo(m.PlaylistFile).fileName();
}

std::optional<Value> WrittenLastSong(SettingsSave& s)
{
    TMainForm& m = s.m;
    if (m.StreamOpen)
        return m.OrderPos >= 0       ? m.OrderPos
               : m.PlayingRow >= 0   ? m.PlayingRow
               : m.CurrentIndex >= 0 ? m.CurrentIndex
                                     : m.NextIndex;
    if (m.OrderPos < 0)
        return m.NextIndex;
    if (m.OrderPos < int(m.PlayOrder.size()) && m.PlayOrder[size_t(m.OrderPos)] != m.NextIndex)
        library::ChooseNextIndex(m, m);
    return m.OrderPos;
}

// A stored order is used only when it is a permutation: anything else would point past the rows.
void RestoreOrders(SettingsLoad& l)
{
    TMainForm& m = l.m;
    if (m.PlaylistFile.isEmpty())
        return;
    const QString listQueue = l.text("list_queue").value_or(QString());
    if (!listQueue.isEmpty()) {
        std::vector<int> order = settings::ParseStoredOrder(listQueue);
        if (settings::IsPermutation(order))
            m.ListOrder = std::move(order);
        else
            l.changed = true;
    }
    const int lastSong = l.number("last_song").value_or(-1);
    const QString playQueue = l.text("play_queue").value_or(QString());
    if (m.pmRandom.checked() || !playQueue.isEmpty()) {
        if (lastSong >= 0) {
            m.OrderPos = lastSong;
            std::vector<int> order = settings::ParseStoredOrder(playQueue);
            if (settings::IsPermutation(order)) {
                m.PlayOrder = std::move(order);
            } else {
                m.PlayOrder.clear();
                l.changed = true;
            }
        }
        int e = 0;
        if (m.OrderPos >= 0 && m.OrderPos < int(m.PlayOrder.size())) {
            e = m.PlayOrder[size_t(m.OrderPos)];
        } else {
            m.OrderPos = -1;
            e = m.PlayOrder.empty() ? 0 : m.PlayOrder.back();
        }
        if (e >= 0)
            m.NextIndex = e;
        else
            m.OrderPos = -1;
    } else if (lastSong >= 0) {
        m.NextIndex = lastSong;
    }
}

// A row without a file is left out, and the rows after it move up by one.
std::optional<Value> WrittenListOrder(SettingsSave& s)
{
    TMainForm& m = s.m;
    if (m.ListOrderPos < 0)
        return settings::kNoValue;
    int k = -1;
    for (int r = 0; r < m.ListView1.Count() && k < 0; ++r)
        if (library::SubItem(m.ListView1.Item(r), library::psFile).isEmpty())
            k = r;
    std::vector<int> order;
    for (int e : m.ListOrder) {
        if (k >= 0 && e == k)
            continue;
        const int v = k >= 0 && e > k ? e - 1 : e;
        if (v >= 0)
            order.push_back(v);
    }
    return settings::JoinOrder(order);
}

std::optional<Value> WrittenPlayOrder(SettingsSave& s)
{
    if (s.m.OrderPos < 0)
        return settings::kNoValue;
    return settings::JoinOrder(s.m.PlayOrder);
}

// --- play modes and view ---

void ReadListGroup(SettingsLoad& l)
{
    const std::optional<Value> v = l.take("list_group");
    const bool on = v ? asBool(*v) : l.d->cbByDir.checked();
    l.m.pmListGroup.setChecked(on);
    l.m.pmListGroup__.setChecked(on);
}

void TakeMediaLibrary(SettingsLoad& l, const Value& v)
{
    const bool on = l.d->cbByDir.checked() && asBool(v);
    l.m.pmMLib.setChecked(on);
    l.m.pmMLib__.setChecked(on);
    l.m.pmRefresh.setVisible(!on);
}

// Taken only from the player's own wallpaper folder.
void TakeWallpaper(SettingsLoad& l, const Value& v)
{
    const QString& file = asText(v);
    if (QFileInfo(file).isFile() && presentation::InFolder(file, l.m.AppDir + presentation::kWallpaperFolder)) {
        l.m.WallpaperFile = file;
        l.m.BackgroundFile = file;
    }
}

// The stored alignment, shown on its button.
void TakeAlignment(SettingsLoad& l, const Value& v)
{
    l.d->SetAlignment(asInt(v));
    l.d->btAlignmentClick();
}

void TakeCoverShown(SettingsLoad& l, const Value& v)
{
    l.m.pmShowCover.setChecked(asBool(v));
    l.m.pmShowCover__.setChecked(asBool(v));
    l.d->cbShowCover.setChecked(asBool(v));
}

// Never pinned to the desktop while on top of the other windows.
void TakePinnedToDesktop(SettingsLoad& l, const Value& v)
{
    const bool pinned = !l.m.pmOnTop.checked() && asBool(v);
    l.m.pmToDesktop.setChecked(pinned);
    l.m.pmToDesktop___.setChecked(pinned);
}

// 0 the window is shown, 1 minimised, 2 hidden.
std::optional<Value> WindowShownState(SettingsSave& s)
{
    return s.m.isVisible() && !s.m.isMinimized() ? 0 : s.m.isMinimized() ? 1 : 2;
}

void ApplyLayoutStyles(SettingsLoad& l)
{
    TMainForm& m = l.m;
    TForm1& d = *l.d;
    settings::Options& o = m.Options;
    settings::LayoutStyles st;
    st.showCoverTag = TForm1::StyleChosen(d.cbShowCover);
    st.showCoverChecked = d.cbShowCover.checked();
    st.lrcPanelTag = o.lrcPanel.chosen;
    st.listTag = o.listPanel.chosen;
    st.doubanFmTag = o.doubanFm.chosen;
    st.airplayTag = o.airplay.chosen;
    st.win10Tag = o.win10.chosen;
    st.occupied = m.pmMini_.checked() || m.pmVision_.checked() || m.NowPlayingChosen();
    st.sidebar = m.pmWin8.checked();
    st.playingTag = m.NowPlayingChosen();
    st.allInOneTag = m.AllInOneChosen();
    st.doubanFmChecked = o.doubanFm.shown;
    st.airplayChecked = o.airplay.shown;
    st.win10Checked = o.win10.shown;
    if (settings::ApplyLayoutStyleRules(st))
        l.changed = true;
    TForm1::SetStyleChosen(d.cbShowCover, st.showCoverTag == 1);
    o.listPanel.chosen = st.listTag == 1;
    o.doubanFm.chosen = st.doubanFmTag == 1;
    o.airplay.chosen = st.airplayTag == 1;
    o.win10.chosen = st.win10Tag == 1;
    m.SetAllInOneChosen(st.allInOneTag == 1);
    m.SetNowPlayingChosen(st.playingTag == 1);
    o.doubanFm.shown = st.doubanFmChecked;
    o.airplay.shown = st.airplayChecked;
    o.win10.shown = st.win10Checked;
    m.pmAllInOne.setChecked(st.doubanFmChecked || st.airplayChecked || st.win10Checked);
    o.lrcPanel.shown = st.lrcPanelChecked;
    m.pmLrcPanel.setChecked(st.lrcPanelChecked);
    if (st.listUnchecked)
        o.listPanel.shown = false;
}

// --- window sizes and positions ---

void FitWindowSize(SettingsLoad& l)
{
    TMainForm& m = l.m;
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const QSize work = screen ? screen->availableGeometry().size() : QSize();
    const bool wide = m.pmWin8.checked() || m.AllInOneChosen();
    const double scale = settings::ZoomFactor(m.ZoomStep) * dpi / 96.0;
    const settings::StoredSize sz
        = settings::FitStoredSize(*l.number("pos_w"), *l.number("pos_h"), l.m.Options.microResize, scale, wide, work,
                                  presentation::ProgressStripHeight(float(scale)));
    if (sz.marked)
        l.changed = true;
    if (sz.apply)
        m.resize(sz.w, sz.h);
}

bool rectMeetsAScreen(const QRect& r)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(r))
            return true;
    return false;
}

// Taken only when it lies right of minus the window's width and below minus its height.
std::optional<QPoint> storedPosition(SettingsLoad& l, const QWidget& win, std::string_view xKey, std::string_view yKey)
{
    const std::optional<int> x = l.number(xKey), y = l.number(yKey);
    if (x && y && *x > -win.width() && *y > -win.height())
        return QPoint(*x, *y);
    return std::nullopt;
}

// A position on no screen (a monitor since removed) centres the window instead.
void PlaceMainWindow(SettingsLoad& l)
{
    const std::optional<QPoint> at = storedPosition(l, l.m, "pos_x", "pos_y");
    if (at && rectMeetsAScreen(QRect(*at, l.m.size()))) {
        l.m.move(*at);
        l.m.CentreOnShow = false;
    }
}

void PlaceEffectEditor(SettingsLoad& l)
{
    if (l.m.vstForm)
        if (const std::optional<QPoint> at = storedPosition(l, *l.m.vstForm, "pos_vstform_x", "pos_vstform_y"))
            l.m.vstForm->move(*at);
}

void PlaceOptionsDialog(SettingsLoad& l)
{
    if (const std::optional<QPoint> at = storedPosition(l, *l.d, "pos_form1_x", "pos_form1_y"))
        l.d->move(*at);
}

// A splitter's position: the vertical one's Left, the horizontal one's Top, where the layout and
// the drags keep them.
Binding splitter(QRect presentation::Layout::*bar, bool left)
{
    return on(
        &TMainForm::Geometry,
        [bar, left](presentation::Layout& g, const Value& v) {
            if (left)
                (g.*bar).moveLeft(asInt(v));
            else
                (g.*bar).moveTop(asInt(v));
        },
        [bar, left](presentation::Layout& g) { return left ? (g.*bar).left() : (g.*bar).top(); });
}

// A window that was never placed (by a stored corner) nor shown has no corner of its own yet: the one
// it would give is (0, 0), which would open it at the screen's corner next time.
bool HasOwnCorner(const QWidget& w)
{
    return w.testAttribute(Qt::WA_Moved) || w.windowHandle();
}

Binding effectEditorCorner(bool left)
{
    return written([left](SettingsSave& s) -> std::optional<Value> {
        if (!s.m.vstForm || !HasOwnCorner(*s.m.vstForm))
            return std::nullopt;
        return left ? s.m.vstForm->x() : s.m.vstForm->y();
    });
}

Binding optionsCorner(bool left)
{
    return written([left](SettingsSave& s) -> std::optional<Value> {
        if (!s.d || !HasOwnCorner(*s.d))
            return std::nullopt;
        return left ? s.d->x() : s.d->y();
    });
}

// --- appearance ---

// A set on its own colours (preset 0) while one of them is none falls back to preset 1, unmarked.
void correctColourSet(SettingsLoad& l, int& preset, std::initializer_list<Label TForm1::*> colours)
{
    const auto none = [&](Label TForm1::*c) { return TForm1::LabelColour(l.d->*c) == presentation::kNoColour; };
    const bool anyNone = std::any_of(colours.begin(), colours.end(), none);
    if (preset == 0 && anyNone)
        preset = 1;
}
void CorrectColourSet1(SettingsLoad& l)
{
    correctColourSet(l, l.m.ColourPreset1,
                     {&TForm1::lbBack1, &TForm1::lbPlaying1, &TForm1::lbFore1, &TForm1::lbSelected1,
                      &TForm1::lbHighlight1});
}
void CorrectColourSet2(SettingsLoad& l)
{
    correctColourSet(l, l.m.ColourPreset2,
                     {&TForm1::lbBack2, &TForm1::lbPlaying2, &TForm1::lbFore2, &TForm1::lbShadow, &TForm1::lbSelected2,
                      &TForm1::lbHighlight2});
}

// --- equaliser: the model's presets ---

// "0" hides built-in preset n, "1" (or no number) shows it as designed, "caption:gains" changes it.
Binding builtInPresetState(int n)
{
    const int preset = n - 1;
    return {[preset](SettingsLoad& l, const Value& v) {
                const QString& text = asText(v);
                if (text.isEmpty())
                    return;
                const settings::PresetValue p = settings::SplitPreset(text);
                if (!p.hasColon) {
                    int shown = 1;
                    settings::ParseIniInteger(text, &shown);
                    l.m.Equaliser.SetBuiltInShown(preset, shown == 1);
                } else {
                    l.m.Equaliser.ChangeBuiltIn(preset, p.caption, p.gains);
                }
            },
            [preset](SettingsSave& s) -> std::optional<Value> {
                if (!s.d)
                    return std::nullopt;
                const engine::EqPreset& p = s.m.Equaliser.Presets()[size_t(preset)];
                if (p.hidden)
                    return QStringLiteral("0");
                return !p.changed ? QStringLiteral("1") : p.name + u':' + p.gains;
            }};
}

void AddUserPresets(SettingsLoad& l, const Value& v)
{
    const QStringList& chain = std::get<QStringList>(v);
    for (int k = 1; k <= chain.size(); ++k) {
        const settings::PresetValue p = settings::SplitPreset(chain[k - 1]);
        if (p.hasColon)
            l.m.Equaliser.AddStoredPreset(p.caption, p.gains, k);
    }
}

std::optional<Value> UserPresets(SettingsSave& s)
{
    if (!s.d)
        return std::nullopt;
    QStringList chain;
    for (const engine::EqPreset& p : s.m.Equaliser.Presets())
        if (!p.builtIn)
            chain << p.name + u':' + p.gains;
    return chain;
}

// The chosen preset counted from 1; 0 for the user's own gains.
std::optional<Value> CheckedPreset(SettingsSave& s)
{
    if (!s.d)
        return std::nullopt;
    return s.m.Equaliser.Preset() + 1;
}

std::optional<Value> CustomGains(SettingsSave& s)
{
    if (!s.d)
        return std::nullopt;
    return s.m.Equaliser.Preset() < 0 ? s.m.Equaliser.GainsText() : QString();
}

// After the user's presets are read: the stored preset is chosen (unmarked), or the custom gains
// are set.
void ApplyEqualiserPreset(SettingsLoad& l)
{
    engine::EqualiserModel& eq = l.m.Equaliser;
    if (const int preset = eq.StoredPreset(*l.number("eq_preset")); preset >= 0) {
        eq.ChoosePreset(preset);
        return;
    }
    eq.ApplyPreset(-1, engine::ParseEqGains(*l.text("eq_custom")));
}

// --- hot keys: global text, "|", local shortcut ---

enum class HotKeyPanel { First, Second };
const QString kChannelPrefix = QStringLiteral("(Alt+) ");

bool validShortCut(const QString& text) { return settings::TextToShortCut(settings::RemoveBlanks(text)) != 0; }

QString normalShortCut(const QString& text)
{
    return settings::ShortCutToText(settings::TextToShortCut(settings::RemoveBlanks(text)));
}

// The global chord, "|" and the local key of a new settings file, which the options dialog and the
// key menu are designed with (DefaultHotKey). The global chords stay clear of those Linux desktops
// hold themselves: Ctrl+Alt+F1..F12 switch the X server's consoles and Ctrl+Alt+arrows the
// workspaces (README, "On the desktop"); a stored chord is kept as it is.
Value keys(const char* text)
{
    return QString::fromLatin1(text);
}

// label and item are none for the physical delete. An absent key (a hand-made or older file) takes
// the design keys instead of losing them.
Binding hotKey(Edit TForm1::*edit, Label TForm1::*label, MenuItem TMainForm::*item, HotKeyPanel panel)
{
    const bool channel = item == &TMainForm::pmVision_;
    return {[=](SettingsLoad& l, const Value& v) {
                TForm1& d = *l.d;
                const settings::HotKeyValue hk = settings::SplitHotKey(asText(v));
                if (panel == HotKeyPanel::Second || hk.hasBar) {
                    const QString global = validShortCut(hk.global) ? hk.global : QString();
                    (d.*edit).setText(global);
                    (d.*edit).Hint = global;
                }
                if (hk.hasBar && label) {
                    const QString local = settings::RemoveBlanks(hk.local);
                    if (validShortCut(local)) {
                        (d.*label).setCaption(channel ? kChannelPrefix + local : local);
                        (d.*label).Hint = (d.*label).Caption;
                    }
                }
                if (!item)
                    return;
                const QString t = hk.hasBar ? settings::RemoveBlanks(hk.local) : asText(v);
                (l.m.*item).ShortCut = normalShortCut(t);
                if (channel)
                    l.m.pmChange_.ShortCut = normalShortCut(QStringLiteral("Alt+") + t);
            },
            [=](SettingsSave& s) -> std::optional<Value> {
                if (!s.d)
                    return std::nullopt;
                QString v = (s.d->*edit).Hint;
                if (label) {
                    const QString& local = (s.d->*label).Hint;
                    v += u'|' + (channel ? local.mid(kChannelPrefix.size()) : local);
                }
                return v;
            }};
}

void TakeHotKeyScope(SettingsLoad& l, const Value& v)
{
    l.d->SetGlobalKeys(asInt(v));
    l.d->cbGlobal.setCheckedQuietly(l.d->GlobalKeys() > TForm1::hkLocal);
    l.d->SetCommittedGlobalKeys(l.d->GlobalKeys());
}

// --- output and effects ---

// The first list entry of the stored output and device becomes the selection; an output that is
// not there now (its server does not answer) looks for the same device number on PulseAudio. A
// stored choice that no entry matches stays the choice for the next start: the machine may have it
// again then.
void SelectOutputDevice(SettingsLoad& l)
{
    TMainForm& m = l.m;
    const int stored = *l.number("output");
    int output = stored;
    const engine_form::OutputRoute& route = engine_form::RouteOf(output);
    if (route.kind.type == stored && route.probeDefault)
        m.ListAllOutputs();
    if (route.kind.type == output && route.loaded && !(m.*route.loaded))
        output = engine::otPulse;
    const int device = *l.number("device");
    for (size_t i = 0; i < m.OutputTypes.size() && i < m.OutputDevices.size(); ++i)
        if (m.OutputTypes[i] == output && m.OutputDevices[i] == device) {
            l.d->cmbDevice.setItemIndex(int(i));
            if (output == stored)
                return;
            break;
        }
    // only a choice the list can hold: a device number below its output's first is none
    if (route.kind.type == stored && device >= route.kind.firstDevice)
        m.UnavailableOutput = TMainForm::StoredOutput{stored, device};
}

// The device that is open, not the list's selection; a stored choice not there now, as it was.
Binding openOutput(std::vector<int> TMainForm::*table)
{
    return written([table](SettingsSave& s) -> std::optional<Value> {
        if (const auto& kept = s.m.UnavailableOutput)
            return table == &TMainForm::OutputTypes ? kept->type : kept->device;
        const std::vector<int>& entries = s.m.*table;
        const int open = s.m.OpenOutputItem;
        if (open < 0 || open >= int(s.m.OutputTypes.size()) || open >= int(s.m.OutputDevices.size()))
            return std::nullopt;
        return entries[size_t(open)];
    });
}

// A mode that exists only while its output library is there.
Binding withLibrary(CheckBox TForm1::*b, bool TMainForm::*loaded)
{
    const auto take = [b, loaded](SettingsLoad& l, const Value& v) { (l.d->*b).setChecked(l.m.*loaded && asBool(v)); };
    return readAs(take, box(b));
}

// --- general ---

void ReadPlayPosition(SettingsLoad& l)
{
    if (l.m.Options.savePosition)
        if (const std::optional<int> start = l.number("play_position"))
            l.m.CueTrackStart = *start;
}

std::optional<Value> WrittenPlayPosition(SettingsSave& s)
{
    if (!s.d || !s.m.Options.savePosition || !s.keepList)
        return std::nullopt;
    return s.m.Position;
}

void TakeButtonsShown(SettingsLoad& l, const Value& v)
{
    l.m.Options.bottomButtons = asBool(v);
    for (Label* b : {&l.m.l_prev, &l.m.l_play, &l.m.l_stop, &l.m.l_next})
        b->setVisible(asBool(v));
}

// The player's own volume and mute, kept only while that option is on.
void ReadLocalVolume(SettingsLoad& l)
{
    if (!l.m.Options.ownVolume)
        return;
    if (const std::optional<Value> v = l.take("local_volume_value"))
        l.m.LocalVolume = float(std::get<double>(*v));
    if (const std::optional<int> mute = l.number("local_volume_mute"))
        l.d->SetLocalMuted(*mute == 1);
}

std::optional<Value> LocalVolumeLevel(SettingsSave& s)
{
    if (!s.d || !s.m.Options.ownVolume)
        return std::nullopt;
    return double(s.m.LocalVolume);
}

std::optional<Value> LocalVolumeMute(SettingsSave& s)
{
    if (!s.d || !s.m.Options.ownVolume)
        return std::nullopt;
    return s.d->LocalMuted() ? 1 : 0;
}

// --- lyrics and the options page ---

void TakeLyricsFolder(SettingsLoad& l, const Value& v)
{
    l.m.LrcDir = asText(v);
    l.d->edLrcDir.setText(l.m.LrcDir.isEmpty() ? l.m.AppDir + QStringLiteral("plugins/lyrics/") : l.m.LrcDir);
}

constexpr int kOptionPages = 4;

RadioButton& optionPage(TForm1& d, int n)
{
    RadioButton* pages[kOptionPages] = {&d.rbHk, &d.rbDev, &d.rbGen, &d.rbFa};
    return *pages[n - 1];
}

// The page the options mode opens on, clamped into the pages without marking.
void TakeOptionPage(SettingsLoad& l, const Value& v)
{
    optionPage(*l.d, std::clamp(asInt(v), 1, kOptionPages)).setChecked(true);
}

std::optional<Value> OpenOptionPage(SettingsSave& s)
{
    if (s.d)
        for (int n = 1; n <= kOptionPages; ++n)
            if (optionPage(*s.d, n).checked())
                return n;
    return std::nullopt;
}

// Only the value 1 is taken.
void TakeManagedList(SettingsLoad& l, const Value& v)
{
    if (asInt(v) == 1)
        l.m.SetPlaylistsShown(true);
}

// The list panel is shown exactly when it is chosen.
void TakeListPanel(SettingsLoad& l, const Value& v)
{
    l.m.Options.listPanel.chosen = l.m.Options.listPanel.shown = asInt(v) == 1;
}

// The equaliser is switched on once the engine is ready.
void TakeEqualiserOn(SettingsLoad& l, const Value& v)
{
    if (asBool(v))
        l.d->SetEqualiserOnAtStart(true);
}

std::optional<Value> EqualiserOn(SettingsSave& s)
{
    return s.m.Equaliser.On();
}

// The module is kept in Tag until the plug-in's modules are listed; the writer takes the selection.
Binding effectModule()
{
    return {tag(&TForm1::DSPModules).read, [](SettingsSave& s) -> std::optional<Value> {
                if (!s.d)
                    return std::nullopt;
                return s.d->DSPModules.ItemIndex();
            }};
}

std::vector<SettingRow> makeTable()
{
    using M = TMainForm;
    using D = TForm1;
    using O = settings::Options;
    const int any = INT_MAX;
    // key, type, reader, default (kKeep: none), accepted numbers, binding; ruledBy names a rule over
    // several keys, after a key this one is read right after
    std::vector<SettingRow> t = {
        // lists and identity
        row("custom_name", Text, View, kKeep, member(&M::lbAbout, &Label::Caption)),
        row("open_dir", Text, View, QString(), member(&M::OpenDialog1, &M::OpenDialogState::InitialDir)),
        row("m3u", Text, View, QString(), listOnly({TakePlaylistName, WrittenPlaylistName})),
        row("last_song", Int, View, -1, listOnly(written(WrittenLastSong))).ruledBy(RestoreOrders),
        row("manage_list", Int, View, 0, readAs(TakeManagedList, tag(&M::pmList))),
        // play modes
        row("sort", Bool, View, true, checkMarks({&M::pmSort, &M::pmSort__})),
        row("random", Bool, View, false, checkMarks({&M::pmRandom})),
        row("track_play", Bool, View, false, checkMarks({&M::pmTrackPlay})),
        row("repeat", Bool, View, false, checkMarks({&M::pmRepeat})),
        row("pl_loop", Bool, View, false, checkMarks({&M::pmSwitch, &M::pmSwitch__})),
        row("group", Bool, View, false, checkMarks({&M::pmGroup, &M::pmGroup__})),
        row("list_group", Bool, Rest, kKeep, writeOnly(checkMarks({&M::pmListGroup})))
            .ruledBy(ReadListGroup)
            .after("dir_list"),
        row("sort_rating", Bool, View, false, checkMarks({&M::pmSortRating})),
        row("media_lib", Bool, Rest, false, readAs(TakeMediaLibrary, checkMarks({&M::pmMLib}))).after("dir_list"),
        row("show_lrc", Bool, View, true, checkMarks({&M::pmLrc})),
        // view and layout
        row("wallpaper", Text, View, QString(), readAs(TakeWallpaper, field(&M::WallpaperFile))),
        row("transp", Int, View, kKeep, {1, 4}, field(&M::ViewMode)),
        row("x2", Int, View, 1, {1, 6}, field(&M::ZoomStep)),
        row("mini_mode", Bool, View, false, checkMarks({&M::pmMini_})),
        row("minimalist", Int, View, 0, {0, 1}, tag(&M::pmMinimalist)),
        row("desktop_lrc", Int, View, 0, {0, 1}, tag(&M::pmDesktopLrc)),
        row("show_cover", Bool, Rest, false, readAs(TakeCoverShown, checkMarks({&M::pmShowCover}))),
        style("lrc_panel", &O::lrcPanel).ruledBy(ApplyLayoutStyles),
        style("list_panel", &O::listPanel, TakeListPanel).ruledBy(ApplyLayoutStyles),
        style("doubanfm_mode", &O::doubanFm).ruledBy(ApplyLayoutStyles),
        style("airplay_mode", &O::airplay).ruledBy(ApplyLayoutStyles),
        style("win10_mode", &O::win10).ruledBy(ApplyLayoutStyles),
        row("ratio_adjust", Bool, Rest, true, box(&D::cbRatio)),
        row("left_right_adjust", Bool, Rest, false, box(&D::cbLeftRight)),
        row("maximized", Bool, View, false, checkMarkAtStart(&M::pmMaximize, &M::MarkStartsMaximised)),
        row("full_screen", Bool, View, false, checkMarkAtStart(&M::pmFullScr, &M::MarkStartsFullScreen)),
        row("vision", Bool, View, false, checkMarks({&M::pmVision_})),
        row("vis", Int, View, -1, {0, any}, field(&M::VisMode)),
        row("vis_sub", Int, View, 0, {1, any}, field(&M::VisSubStyle)),
        row("radio_mode", Bool, View, false, checkMarks({&M::pmRadio})),
        row("win8_mode", Bool, View, false, checkMarks({&M::pmWin8})),
        row("minimized", Int, View, 0, readAs(tag(&M::pmMinimize).read, written(WindowShownState))),
        row("transparent", Bool, View, false, checkMarks({&M::pmTsForm, &M::pmTsForm___})),
        row("pin2desktop", Bool, View, false, readAs(TakePinnedToDesktop, checkMarks({&M::pmToDesktop})))
            .after("on_top"),
        row("on_top", Bool, View, false, checkMarks({&M::pmOnTop, &M::pmOnTop___})),
        row("on_taskbar", Bool, View, true, checkMarks({&M::pmTaskbar, &M::pmTaskbar___})),
        // window positions: the size before the position, which is tried against it
        row("pos_x", Int, Rest, kKeep, writeOnly(field(&M::NormalLeft))).ruledBy(PlaceMainWindow).after("micro_resize"),
        row("pos_y", Int, Rest, kKeep, writeOnly(field(&M::NormalTop))).ruledBy(PlaceMainWindow).after("micro_resize"),
        row("pos_w", Int, Rest, 480, writeOnly(field(&M::NormalClientWidth))).ruledBy(FitWindowSize),
        row("pos_h", Int, Rest, 270, writeOnly(field(&M::NormalClientHeight))).ruledBy(FitWindowSize),
        row("pos_w1", Int, Rest, 0, splitter(&presentation::Layout::lbResiz2_, true)),
        row("pos_h1", Int, Rest, 0, splitter(&presentation::Layout::lbResiz6, false)),
        row("pos_mini_x", Int, Rest, 0, field(&M::MiniLeft)),
        row("pos_mini_y", Int, Rest, 0, field(&M::MiniTop)),
        row("pos_vstform_x", Int, Rest, kKeep, effectEditorCorner(true)).ruledBy(PlaceEffectEditor),
        row("pos_vstform_y", Int, Rest, kKeep, effectEditorCorner(false)).ruledBy(PlaceEffectEditor),
        row("pos_form1_x", Int, Rest, kKeep, optionsCorner(true)).ruledBy(PlaceOptionsDialog),
        row("pos_form1_y", Int, Rest, kKeep, optionsCorner(false)).ruledBy(PlaceOptionsDialog),
        // appearance
        row("font", Text, Rest, QString(), member(&D::cmbFont, &ComboBox::Text)),
        row("fontcolor1_default", Int, Rest, 1, withOptions(field(&M::ColourPreset1))).ruledBy(CorrectColourSet1),
        row("fontcolor1_back", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbBack1)).ruledBy(CorrectColourSet1),
        row("fontcolor1_playing", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbPlaying1)).ruledBy(CorrectColourSet1),
        row("fontcolor1_fore", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbFore1)).ruledBy(CorrectColourSet1),
        row("fontcolor1_selected", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbSelected1)).ruledBy(CorrectColourSet1),
        row("fontcolor1_highlight", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbHighlight1)).ruledBy(CorrectColourSet1),
        row("fontcolor2_default", Int, Rest, 1, withOptions(field(&M::ColourPreset2))).ruledBy(CorrectColourSet2),
        row("fontcolor2_back", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbBack2)).ruledBy(CorrectColourSet2),
        row("fontcolor2_playing", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbPlaying2)).ruledBy(CorrectColourSet2),
        row("fontcolor2_fore", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbFore2)).ruledBy(CorrectColourSet2),
        row("fontcolor2_shadow", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbShadow)).ruledBy(CorrectColourSet2),
        row("fontcolor2_selected", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbSelected2)).ruledBy(CorrectColourSet2),
        row("fontcolor2_highlight", Int, Rest, -1, {-1, 0xFFFFFF}, tag(&D::lbHighlight2)).ruledBy(CorrectColourSet2),
        row("round_rect", Bool, Rest, false, box(&D::cbRoundRect)),
        row("font_highlight_enabled", Bool, Rest, false, box(&D::cbHighlightEnabled)),
        row("text_alignment", Int, Rest, 0, {0, 2}, readAs(TakeAlignment, tag(&D::btAlignment))),
        row("ta_include_list", Bool, Rest, true, box(&D::cbIncList)),
        // each slider's change handler keeps the image transparency at or above both window ones
        row("transparency1_tune", Int, Rest, 75, {0, 100}, slider(&D::SliderTrans1)),
        row("transparency2_tune", Int, Rest, 0, {0, 100}, slider(&D::SliderTrans2)),
        row("image_transparency", Int, Rest, 100, {0, 100}, slider(&D::SliderImgTrans)),
        row("image_blur", Int, Rest, 100, {0, 100}, slider(&D::SliderImgBlur)),
        // adding files
        row("include_subdir", Bool, Rest, true, box(&D::cbSubdir)),
        row("dir_list", Bool, Rest, false, box(&D::cbByDir)),
        row("mod_filename", Bool, Rest, false, box(&D::cbRename)),
        row("portable", Bool, Rest, false, box(&D::btnPortable)),
        // equaliser
        row("eq_on", Bool, Rest, false, readAs(TakeEqualiserOn, written(EqualiserOn))),
        row("eq_preset", Int, Rest, 0, written(CheckedPreset)).ruledBy(ApplyEqualiserPreset),
        row("eq_custom", Text, Rest, QString(), written(CustomGains)).ruledBy(ApplyEqualiserPreset),
        row("eq_preset1", Text, Rest, QString(), builtInPresetState(1)),
        row("eq_preset2", Text, Rest, QString(), builtInPresetState(2)),
        row("eq_preset3", Text, Rest, QString(), builtInPresetState(3)),
        row("eq_preset4", Text, Rest, QString(), builtInPresetState(4)),
        row("eq_save", Chain, Rest, kKeep, {AddUserPresets, UserPresets}).ruledBy(ApplyEqualiserPreset),
        // hot keys
        row("hk_nextpage", Bool, Rest, false, box(&D::cbNextPage)),
        row("hk_global", Int, Rest, 0, readAs(TakeHotKeyScope, tag(&D::lbLocal))),
        row("hk_nextlist", Text, Rest, keys("Ctrl+Alt+N|N"),
            hotKey(&D::Edit1, &D::lbHk1, &M::pmNextLs_, HotKeyPanel::First)),
        row("hk_play", Text, Rest, keys("Ctrl+Alt+P|F5"),
            hotKey(&D::Edit2, &D::lbHk2, &M::pmPlay_, HotKeyPanel::First)),
        row("hk_stop", Text, Rest, keys("Ctrl+Alt+Q|F6"),
            hotKey(&D::Edit3, &D::lbHk3, &M::pmStop_, HotKeyPanel::First)),
        row("hk_rewind", Text, Rest, keys("Ctrl+Alt+[|F7"),
            hotKey(&D::Edit4, &D::lbHk4, &M::pmRewind_, HotKeyPanel::First)),
        row("hk_forward", Text, Rest, keys("Ctrl+Alt+]|F8"),
            hotKey(&D::Edit5, &D::lbHk5, &M::pmForward_, HotKeyPanel::First)),
        row("hk_prev", Text, Rest, keys("Ctrl+Alt+,|Left"),
            hotKey(&D::Edit6, &D::lbHk6, &M::pmPrev_, HotKeyPanel::First)),
        row("hk_next", Text, Rest, keys("Ctrl+Alt+.|Right"),
            hotKey(&D::Edit7, &D::lbHk7, &M::pmNext_, HotKeyPanel::First)),
        row("hk_volume+", Text, Rest, keys("Ctrl+Alt+PgUp|Ctrl+Up"),
            hotKey(&D::Edit8, &D::lbHk8, &M::pmVolumeUp_, HotKeyPanel::First)),
        row("hk_volume-", Text, Rest, keys("Ctrl+Alt+PgDn|Ctrl+Down"),
            hotKey(&D::Edit9, &D::lbHk9, &M::pmVolumeDn_, HotKeyPanel::First)),
        row("hk_mute", Text, Rest, keys("Ctrl+Alt+S|S"),
            hotKey(&D::Edit10, &D::lbHk10, &M::pmMute_, HotKeyPanel::First)),
        row("hk_minimode", Text, Rest, keys("Ctrl+Alt+M|M"),
            hotKey(&D::Edit11, &D::lbHk11, &M::pmMini_, HotKeyPanel::First)),
        row("hk_minimize", Text, Rest, keys("Ctrl+Alt+W|W"),
            hotKey(&D::Edit12, &D::lbHk12, &M::pmMinimize_, HotKeyPanel::First)),
        row("hk_exit", Text, Rest, keys("Ctrl+Alt+X|X"),
            hotKey(&D::Edit1_, &D::lbHk1_, &M::pmPower_, HotKeyPanel::Second)),
        row("hk_true_delete", Text, Rest, keys("Ctrl+Shift+Del"),
            hotKey(&D::Edit2_, nullptr, nullptr, HotKeyPanel::Second)),
        row("hk_random", Text, Rest, keys("Ctrl+Alt+R|R"),
            hotKey(&D::Edit3_, &D::lbHk3_, &M::pmRandom_, HotKeyPanel::Second)),
        row("hk_track_play", Text, Rest, keys("Ctrl+Alt+O|O"),
            hotKey(&D::Edit4_, &D::lbHk4_, &M::pmTrackPlay_, HotKeyPanel::Second)),
        row("hk_channel", Text, Rest, keys("Ctrl+Alt+C|C"),
            hotKey(&D::Edit5_, &D::lbHk5_, &M::pmVision_, HotKeyPanel::Second)),
        row("hk_transparent", Text, Rest, keys("Ctrl+Alt+Ins|Z"),
            hotKey(&D::Edit6_, &D::lbHk6_, &M::pmTsForm_, HotKeyPanel::Second)),
        // output and effects
        row("output", Int, Rest, 0, openOutput(&M::OutputTypes)).ruledBy(SelectOutputDevice),
        row("device", Int, Rest, 0, openOutput(&M::OutputDevices)).ruledBy(SelectOutputDevice),
        option("buffer", &O::bufferMs, {50, 5000}),
        row("exclusive", Bool, Rest, false, withLibrary(&D::cbExclusive, &M::WasapiLibLoaded)),
        row("dsd_native", Bool, Rest, false, withLibrary(&D::cbDSDNative, &M::AsioLibLoaded)),
        row("vst_enabled", Bool, Rest, false, box(&D::cbVST)),
        row("vst_current_plugin", Text, Rest, QString(), hint(&D::VSTList)),
        row("vst_start", Bool, Rest, false, running(&D::VSTList)),
        row("wadsp_enabled", Bool, Rest, false, box(&D::cbWadsp)),
        row("wadsp_current_plugin", Text, Rest, QString(), hint(&D::DSPList)),
        row("wadsp_current_module", Int, Rest, 0, effectModule()),
        row("wadsp_start", Bool, Rest, false, running(&D::DSPList)),
        // tuning and general (an absent step counts as refused: its default lies outside)
        row("position_tune", Int, Rest, 0, {1, 600}, withOptions(optionField(&O::seekStep))),
        row("volume_tune", Int, Rest, 0, {1, 50}, withOptions(optionField(&O::volumeStep))),
        option("micro_resize", &O::microResize).ruledBy(FitWindowSize).after("pos_h"),
        option("form_fit_image", &O::coverFit, {0, 2}),
        option("add_to_list", &O::addToList),
        option("del_to_recycle", &O::deleteToTrash),
        option("taskbar_progress", &O::taskbarProgress),
        option("play_follow_cursor", &O::playFollowsCursor),
        option("read_only", &O::readOnlyLists),
        option("save_position", &O::savePosition),
        row("play_position", Int, Rest, 0, {0, any}, written(WrittenPlayPosition)).ruledBy(ReadPlayPosition),
        option("auto_play", &O::autoPlay),
        row("show_button", Bool, Rest, O{}.bottomButtons,
            readAs(TakeButtonsShown, withOptions(optionField(&O::bottomButtons)))),
        option("wheel_transparent", &O::wheelTransparent),
        option("on_systray", &O::trayIcon),
        option("side_hide", &O::sideHide),
        option("download_lrc", &O::downloadLyrics),
        option("download_cover", &O::downloadCover),
        option("local_volume", &O::ownVolume),
        row("local_volume_value", Float, Rest, 1.0, {0.0, 1.0}, written(LocalVolumeLevel)).ruledBy(ReadLocalVolume),
        row("local_volume_mute", Int, Rest, 0, {0, 1}, written(LocalVolumeMute)).ruledBy(ReadLocalVolume),
        // mouse
        option("click_enabled", &O::clickOn),
        option("dbl_click_enabled", &O::doubleClickOn),
        option("tray_clk_enabled", &O::trayClickOn),
        option("tray_dbl_clk_enabled", &O::trayDoubleClickOn),
        option("click_function", &O::clickAction, {-1, 9}),
        option("dbl_click_function", &O::doubleClickAction, {-1, 9}),
        option("tray_clk_function", &O::trayClickAction, {-1, 5}),
        option("tray_dbl_clk_function", &O::trayDoubleClickAction, {-1, 5}),
        option("gesture", &O::gestures),
        option("gesture_include_list", &O::gesturesOverList),
        option("gesture_right_enabled", &O::gestureRightOn),
        option("gesture_left_enabled", &O::gestureLeftOn),
        option("gesture_up_enabled", &O::gestureUpOn),
        option("gesture_down_enabled", &O::gestureDownOn),
        option("gesture_right_function", &O::gestureRightAction, {-1, 7}),
        option("gesture_left_function", &O::gestureLeftAction, {-1, 7}),
        option("gesture_up_function", &O::gestureUpAction, {-1, 8}),
        option("gesture_down_function", &O::gestureDownAction, {-1, 8}),
        // lyrics, auto execute, the options page
        option("lrc_dir_enabled", &O::lyricsFolder),
        row("lrc_dir", Text, Rest, QString(), readAs(TakeLyricsFolder, withOptions(field(&M::LrcDir)))),
        row("autoshut_by_minutes", Bool, Rest, false, box(&D::cbMinutes)),
        row("autoshut_minutes", Text, Rest, QStringLiteral("60"), hint(&D::EditMinutes)),
        row("autoplay_day", Text, Rest, QStringLiteral("1"), hint(&D::edDay)),
        row("autoplay_hour", Text, Rest, QStringLiteral("8"), hint(&D::edHour)),
        row("autoplay_minute", Text, Rest, QStringLiteral("0"), hint(&D::edMin)),
        row("option", Int, Rest, 1, {TakeOptionPage, OpenOptionPage}),
        // orders, last
        row("list_queue", Text, View, QString(), listOnly(written(WrittenListOrder))).ruledBy(RestoreOrders),
        row("play_queue", Text, View, QString(), listOnly(written(WrittenPlayOrder))).ruledBy(RestoreOrders),
    };
    return t;
}

}  // namespace

SettingRow SettingRow::after(const char* key) const
{
    SettingRow r = *this;
    r.readAfter = key;
    return r;
}

SettingRow SettingRow::ruledBy(void (*r)(SettingsLoad&)) const
{
    SettingRow c = *this;
    c.rule = r;
    return c;
}

const std::vector<SettingRow>& SettingsTable()
{
    static const std::vector<SettingRow> table = makeTable();
    return table;
}

const SettingRow& SettingsRow(std::string_view key)
{
    for (const SettingRow& r : SettingsTable())
        if (key == r.key)
            return r;
    qFatal("no settings row for %.*s", int(key.size()), key.data());
}

settings::HotKeyValue DefaultHotKey(std::string_view key)
{
    return settings::SplitHotKey(asText(SettingsRow(key).def));
}

std::optional<Value> SettingsLoad::take(const settings::KeySpec& row)
{
    bool refused = false;
    std::optional<Value> v = settings::ReadKey(f, row, refused);
    changed = changed || refused;
    return v;
}

std::optional<Value> SettingsLoad::take(std::string_view key) { return take(SettingsRow(key)); }

std::optional<int> SettingsLoad::number(std::string_view key)
{
    const std::optional<Value> v = take(key);
    return v ? std::optional(asInt(*v)) : std::nullopt;
}

std::optional<QString> SettingsLoad::text(std::string_view key)
{
    const std::optional<Value> v = take(key);
    return v ? std::optional(asText(*v)) : std::nullopt;
}
