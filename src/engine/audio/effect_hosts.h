#pragma once
// The effect plug-in hosts of the audio stand-in, shaped like the effect add-ons' calls: LV2 effects
// (through lilv, opened at the first use) take the VST calls, LADSPA modules the Winamp DSP calls.
// Plug-ins are opened by absolute path only; one writable by another user is refused. An effect runs
// as a DSP callback on a channel (in practice the mixer); its parameters are the plug-in's control
// inputs in port order, in the port's own units, clamped to its range.
#include "engine/audio/audio.h"

#include <string>
#include <vector>

namespace audio {

using HWADSP = DWORD;

enum : DWORD { VST_KEEP_CHANS = 0x80000000u };  // accepted, ignored

struct VstInfo {
    std::string effectName;
    DWORD chansIn = 0, chansOut = 0;  // audio ports of one instance (1 or 2)
    DWORD channelFreq = 0;            // the rate the instances run at; 0 for a test load
    DWORD editorWidth = 0, editorHeight = 0;  // the generic panel's size
};

enum class ParamKind { Slider, Toggle, Choice };
struct VstParamInfo {
    std::string name;
    float min = 0, max = 1, def = 0;
    ParamKind kind = ParamKind::Slider;
    bool integer = false;
    bool logarithmic = false;  // a slider moves through the range's ratios, not its differences
    bool hertz = false;        // a frequency the plug-in's description gives relative to the rate
    std::vector<std::pair<float, std::string>> choices;  // Choice: value and label, by value
};

// The plug-ins one LV2 bundle offers as effects (URIs, sorted); empty when none is acceptable.
std::vector<std::string> VstBundleEffects(const char* bundle);
// Instantiates an effect: path is a ".lv2" bundle, with "#" and the plug-in's URI when it holds
// several. Channel 0 is a test load at 44,100 Hz (nothing runs); remove it with channel 0 again.
HDSP VstChannelSetDSP(DWORD channel, const char* path, DWORD flags, int priority);
// Stops the effect and frees its instances.
BOOL VstChannelRemoveDSP(DWORD channel, HDSP handle);
BOOL VstGetInfo(HDSP handle, VstInfo* info);
// The calls below take any effect handle, LV2 or LADSPA.
int VstGetParamCount(HDSP handle);
float VstGetParam(HDSP handle, int index);  // NaN for a bad handle or index
BOOL VstSetParam(HDSP handle, int index, float value);
BOOL VstGetParamInfo(HDSP handle, int index, VstParamInfo* info);
int VstGetProgramCount(HDSP handle);
int VstGetProgram(HDSP handle);  // the last program set, -1 none
BOOL VstSetProgram(HDSP handle, int program);
std::string VstGetProgramName(HDSP handle, int program);

// A LADSPA library opened for its list of modules (descriptors); window position and size are accepted,
// ignored (the player shows its own panel).
HWADSP WadspLoad(const char* file, int x, int y, int width, int height, void* proc);
BOOL WadspFreeDSP(HWADSP plugin);
int WadspGetModuleCount(HWADSP plugin);
std::string WadspGetModuleName(HWADSP plugin, int module);
// Chooses the module the next ChannelSetDSP runs; fails when it has no 1-in/1-out or 2-in/2-out shape.
BOOL WadspStart(HWADSP plugin, int module, DWORD unused);
// The started module; -1 when none was started.
int WadspGetModule(HWADSP plugin);
// Runs the started module on a channel; returns an effect handle for the Vst parameter calls.
HDSP WadspChannelSetDSP(HWADSP plugin, DWORD channel, int priority);
BOOL WadspChannelRemoveDSP(HWADSP plugin);
// Frees what is left of both hosts (the program's end).
void EffectHostsFree();

}  // namespace audio
