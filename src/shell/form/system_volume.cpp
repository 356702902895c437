// The system's output volume: the default PulseAudio sink on the engine's own connection, else the
// ALSA "Master" control; no helper process is started.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"

void TMainForm::BindSystemVolume()
{
    audio::SystemVolumeOpen();
    SystemVolume.get = [](float* v) { return audio::SystemVolumeGet(v) != 0; };
    SystemVolume.set = [](float v) { return audio::SystemVolumeSet(v) != 0; };
    SystemVolume.toggleMute = [] { return audio::SystemVolumeToggleMute() != 0; };
}
