#pragma once
// libasound, opened the first time ALSA is asked for (its output, its device list, or its mixer
// when PulseAudio has no volume to give): a player on PulseAudio never maps it.
#include "engine/audio/internal.h"

#include <alsa/asoundlib.h>

// clang-format off
#define TAVIX_ALSA_CALLS(X)                                                                                  \
    X(snd_lib_error_set_handler) X(snd_strerror)                                                             \
    X(snd_device_name_hint) X(snd_device_name_get_hint) X(snd_device_name_free_hint)                         \
    X(snd_pcm_open) X(snd_pcm_close) X(snd_pcm_writei) X(snd_pcm_recover) X(snd_pcm_delay) X(snd_pcm_pause)  \
    X(snd_pcm_prepare) X(snd_pcm_drop)                                                                       \
    X(snd_pcm_hw_params_sizeof) X(snd_pcm_hw_params_any) X(snd_pcm_hw_params_set_access)                     \
    X(snd_pcm_hw_params_set_rate_resample) X(snd_pcm_hw_params_test_format) X(snd_pcm_hw_params_set_format)  \
    X(snd_pcm_hw_params_set_channels_near) X(snd_pcm_hw_params_set_rate_near)                                \
    X(snd_pcm_hw_params_set_buffer_time_near) X(snd_pcm_hw_params_set_period_time_near) X(snd_pcm_hw_params) \
    X(snd_pcm_hw_params_can_pause) X(snd_pcm_hw_params_get_period_size) X(snd_pcm_hw_params_get_buffer_size) \
    X(snd_mixer_open) X(snd_mixer_close) X(snd_mixer_attach) X(snd_mixer_load) X(snd_mixer_handle_events)    \
    X(snd_mixer_selem_register) X(snd_mixer_find_selem) X(snd_mixer_selem_id_sizeof)                         \
    X(snd_mixer_selem_id_set_name) X(snd_mixer_selem_has_playback_volume)                                    \
    X(snd_mixer_selem_has_playback_switch) X(snd_mixer_selem_get_playback_dB_range)                          \
    X(snd_mixer_selem_get_playback_dB) X(snd_mixer_selem_set_playback_dB_all)                                \
    X(snd_mixer_selem_get_playback_volume_range) X(snd_mixer_selem_get_playback_volume)                      \
    X(snd_mixer_selem_set_playback_volume_all) X(snd_mixer_selem_get_playback_switch)                        \
    X(snd_mixer_selem_set_playback_switch_all)
// clang-format on

namespace audio::detail {

TAVIX_LAZY_STRUCT(AlsaLibrary, TAVIX_ALSA_CALLS)

// libasound with its errors sent to the quiet log instead of the terminal (it prints them also where
// no card or server exists); null when it is not installed.
const AlsaLibrary* AlsaLib();

}  // namespace audio::detail
