#pragma once
// The effect plug-ins' pure logic: the list captions and the stored choice, and the state file kept
// beside a plug-in (program number, N, N 32-bit floats, little-endian, no header).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

constexpr int kVstPriority = 0;    // the LV2 effect's place in the mixer's chain
constexpr int kWadspPriority = 1;  // the LADSPA effect's
inline const QString kVstFolder = QStringLiteral("plugins/vst/");
inline const QString kDspFolder = QStringLiteral("plugins/dsp/");
inline const QString kVstExt = QStringLiteral(".lv2");
inline const QString kDspExt = QStringLiteral(".so");
inline const QString kStateExt = QStringLiteral(".fxp");

struct TVstState {
    int Program = -1;
    std::vector<float> Params;
};

// A state file's bytes. Program and N are read in turn; the N values only when the file holds all of
// them, and no more than paramCount. A real FXP file ("CcnK") or a short one gives no state.
TVstState DecodeVstState(const QByteArray& bytes, int paramCount);
QByteArray EncodeVstState(const TVstState& state);
// Writes the state through a temporary beside the file; false keeps the old file.
bool WriteVstState(const QString& path, const TVstState& state);

// An effect's caption: the bundle's name without ".lv2"; with several effects in the bundle, a dot
// and the last segment of the plug-in's URI.
QString EffectCaption(const QString& bundleName, const QString& uri, bool several);
// The item whose caption followed by ext equals the file name of the stored path, case ignored;
// item 0 when nothing was stored; -1 when the stored one is gone.
int StoredItem(const QStringList& captions, const QString& storedPath, const QString& ext);
// The state file of an effect: its list path with ".fxp" for the extension.
QString StateFileOf(const QString& pluginPath);
// A LADSPA library holds several modules, each with its own remembered controls.
QString DspStateFileOf(const QString& pluginPath, int module);

}  // namespace engine
