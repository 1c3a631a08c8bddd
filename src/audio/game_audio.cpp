// src/audio/game_audio.cpp: the game's audio (first cut: links, plays nothing).
#include "audio/game_audio.h"

char music_playlist[MUSIC_TRACK_COUNT][128];
void fill_music_playlist() {}
int32_t music_choice = MUSIC_ALL;
int32_t intro_stream = 0, intro_channel = -1;
int32_t music_stream = 0, music_channel = -1;
int32_t lowpass_unit = 0, static_unit = 0;
std::atomic<float> static_level{0.0f};
std::atomic<int32_t> end_fade{0};
float spectrum_peaks[512];
void start_audio() {}
void stop_audio() {}
void change_track(int32_t) {}
void keep_music_playing(int32_t, int32_t&) {}
bool read_track_tag(const char*, char* out, int32_t out_size) {
    if (out && out_size > 0) out[0] = 0;
    return false;
}
void stop_intro_music() {}
void close_game_music() {}
void set_music_volume_now(int32_t, int32_t) {}
void load_sample_set(int32_t) {}
int32_t play_sample(NamedSample) { return -1; }
int32_t play_variant(SampleFamily) { return -1; }
int32_t variant_count[4] = {1, 1, 1, 1};
void set_channel_frequency(int32_t, int32_t) {}
void set_channel_loop_mode(int32_t, int32_t) {}
bool channel_playing(int32_t) { return false; }
void set_effect_unit(int32_t, bool) {}
void set_sample_master_volume(int32_t) {}
void design_lowpass() {}
float lowpass_coefficients[9];
void* lowpass_callback(void*, void* current, int32_t, void*) { return current; }
void* static_callback(void*, void* current, int32_t, void*) { return current; }
int32_t dsp_frame_bytes = 8;
