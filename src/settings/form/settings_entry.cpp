// The settings passes of the main window: the view keys while it is created, every other key when it
// is first shown, and the writer of every key. Each walks the settings table; a stored value that a
// reader refuses keeps the design value and marks the settings changed, so the file is rewritten at
// exit.
#include "shell/form/main_form.h"

#include "platform/app_paths.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "settings/form/settings_table.h"
#include "settings/ini_file.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

using settings::TIniFile;

namespace {

QString settingsFile() { return platform::CurrentAppPaths().settingsFile; }

// The store on an existing settings file, or none: both readers skip a missing or unreadable file.
std::unique_ptr<TIniFile> openForReading()
{
    const QString file = settingsFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    try {
        return std::make_unique<TIniFile>(file);
    } catch (const settings::EIniFileException&) {
        return nullptr;
    }
}

// Reads the keys of one pass in its reading order; a rule runs once the last key naming it has been
// read. Returns whether a value was refused.
bool readPass(TMainForm& m, TForm1* d, const TIniFile& f, settings::Pass pass)
{
    SettingsLoad l{m, d, f};
    const std::vector<const SettingRow*> order = settings::ReadingOrder(SettingsTable(), pass);
    for (auto at = order.begin(); at != order.end(); ++at) {
        const SettingRow& row = **at;
        if (row.read)
            if (const std::optional<settings::Value> v = l.take(row))
                row.read(l, *v);
        if (row.rule && std::none_of(at + 1, order.end(), [&](const SettingRow* r) { return r->rule == row.rule; }))
            row.rule(l);
    }
    return l.changed;
}

}  // namespace

TMainForm::SettingsDesignValues::SettingsDesignValues(TMainForm& f)
{
    f.pmSort.setChecked(true);
    f.pmSort__.setChecked(true);
    f.pmTaskbar___.setChecked(true);
}

void TMainForm::LoadViewSettings()
{
    Step("LoadViewSettings");
    // The two visualisation side files belong to plug-ins that do not exist on this platform.
    const std::unique_ptr<TIniFile> ini = openForReading();
    if (ini && readPass(*this, nullptr, *ini, settings::Pass::View))
        SettingsChanged = true;
    // (the taskbar button itself follows pmTaskbar and StartMode() in FormShow)
}

void TMainForm::LoadSettings()
{
    Step("LoadSettings");
    ColourPreset1 = 1;
    ColourPreset2 = 1;
    if (!Form1)
        return;
    for (TrackBar* s : {&Form1->SliderTrans1, &Form1->SliderTrans2, &Form1->SliderImgTrans, &Form1->SliderImgBlur})
        Form1->SliderTrans1Change(s);
    Form1->btAlignmentClick();  // the default alignment's caption, for a start with no stored one
    const std::unique_ptr<TIniFile> ini = openForReading();
    if (ini && readPass(*this, Form1, *ini, settings::Pass::Rest))
        SettingsChanged = true;
    Form1->ShowOptions(Options);
}

bool TMainForm::SaveSettings()
{
    Step("SaveSettings");
    SettingsChanged = false;
    if (settingsFile().isEmpty())
        return true;  // no settings store configured (a headless test run): nothing to keep
    try {
        TIniFile f(settingsFile());
        SettingsSave s{*this, Form1, ListMode != library::lmTemporary};
        for (const SettingRow& row : SettingsTable())
            if (row.write)
                if (const std::optional<settings::Value> v = row.write(s))
                    settings::WriteKey(f, row, *v);
        f.UpdateFile();
    } catch (const settings::EIniFileException& e) {
        // The close goes on; the changed state stays so a later save can still succeed.
        SettingsChanged = true;
        if (!SaveFailureReported) {
            SaveFailureReported = true;
            platform::ShowMessage(e.Message, QString(), platform::MB_OK | platform::MB_ICONERROR);
        }
        return false;
    }
    return true;
}

