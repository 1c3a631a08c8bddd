// src/audio/sound_layer.cpp: the sound layer (first cut: links, plays nothing).
#include "audio/sound_layer.h"

int32_t sound_mixer_type() { return 1; }
float sound_layer_version() { return 3.75f; }
bool sound_start(bool) { return false; }
void sound_close() {}
bool sound_started() { return false; }
void sound_mix_frames(int16_t* out, int32_t frames) {
    for (int32_t i = 0; out && i < frames * 2; ++i) out[i] = 0;
}
void sound_set_sample_master_volume(int32_t) {}
int32_t sound_load_sample(const char*) { return 0; }
void sound_free_sample(int32_t) {}
int32_t sound_open_stream(const char*) { return 0; }
int32_t sound_play_stream_paused(int32_t) { return -1; }
void sound_stop_stream(int32_t) {}
void sound_rewind_stream(int32_t) {}
void sound_close_stream(int32_t) {}
bool sound_find_tag_frame(int32_t, const char*, const uint8_t**, int32_t*) { return false; }
int32_t sound_play_sample(int32_t, int32_t) { return -1; }
void sound_set_volume(int32_t, int32_t) {}
void sound_set_frequency(int32_t, int32_t) {}
void sound_set_loop_mode(int32_t, int32_t) {}
void sound_set_paused(int32_t, bool) {}
bool sound_is_playing(int32_t) { return false; }
int32_t sound_effect_buffer_frames() { return 1024; }
int32_t sound_create_unit(EffectCallback, int32_t, void*) { return 0; }
void sound_set_unit_active(int32_t, bool) {}
static float zero_spectrum[SPECTRUM_BINS];
const float* sound_spectrum() { return zero_spectrum; }
