#pragma once
// The settings table: every key of the settings file, in the order SaveSettings writes it, with its
// type, reader, default, range and the window state it belongs to. LoadViewSettings, LoadSettings and
// SaveSettings only walk it; a key is added by adding its row.
#include "settings/setting_key.h"
#include "settings/settings_rules.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class TMainForm;
class TForm1;

// What a reader works on. The options dialog is always there for LoadSettings, never needed by
// LoadViewSettings.
struct SettingsLoad {
    TMainForm& m;
    TForm1* d;
    const settings::TIniFile& f;
    bool changed = false;  // a value was refused: the file is rewritten at exit

    // A key's value by its row (see settings::ReadKey); a refused value marks the settings changed.
    std::optional<settings::Value> take(const settings::KeySpec& row);
    std::optional<settings::Value> take(std::string_view key);
    std::optional<int> number(std::string_view key);
    std::optional<QString> text(std::string_view key);
};

// What the writer works on; without an options dialog its keys are not written.
struct SettingsSave {
    TMainForm& m;
    TForm1* d;
    bool keepList;  // false while a temporary list is shown: the last normal list's keys stay
};

struct SettingRow : settings::KeySpec {
    // Puts a value the reader took into its state; none when a rule reads the key.
    std::function<void(SettingsLoad&, const settings::Value&)> read;
    // The value to write; nullopt leaves the key as stored, no value removes it.
    std::function<std::optional<settings::Value>(SettingsSave&)> write;
    // A rule over several keys: it runs once the last row naming it has been read.
    void (*rule)(SettingsLoad&) = nullptr;

    SettingRow after(const char* key) const;
    SettingRow ruledBy(void (*r)(SettingsLoad&)) const;
};

const std::vector<SettingRow>& SettingsTable();
const SettingRow& SettingsRow(std::string_view key);
// The global chord and the local key a new settings file gives a hot-key row ("hk_play").
settings::HotKeyValue DefaultHotKey(std::string_view key);
