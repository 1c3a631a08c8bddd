// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/scene.cpp: the background scene of the playing and paused screens and the decaying
// spectrum peaks. Every element takes its colour from diffuse_colour (the wire grid, unlit, from
// glColor). Nothing allocates; the only state that lives on between frames is spectrum_peaks.
#include "gfx/scene.h"

#include <GL/gl.h>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/level_scenes.h"
#include "gfx/meshes.h"
#include "gfx/text.h"
#include "gfx/textures.h"
#include "gfx/vertex_recorder.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

using std::fabs;
using std::sin;
using std::cos;

inline float f(double v) { return static_cast<float>(v); }

// The comment frame is 8-bit when its byte 11 is not zero; a frame too short to hold a UTF-16
// text (which starts at byte 10) is taken as 8-bit too.
bool read_current_track_tag(const char* frame, char* out, int32_t out_size,
                            int32_t* ticker_length) {
    *ticker_length = 0;
    if (!read_track_tag(frame, out, out_size)) return false;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (sound_find_tag_frame(music_stream, frame, &data, &length) && data != nullptr) {
        const bool eight_bit = length <= 11 || data[11] != 0;
        *ticker_length = eight_bit ? length : length / 2;
    }
    return true;
}

const float silence[SCENE_SPECTRUM_BINS] = {};
uint8_t dither[1024];                      // refilled every frame; only the first 128 bytes are used
char tag_text[TRACK_TAG_TEXT_SIZE];
char ticker_text[TICKER_WINDOW + 1];
char ticker_string[16 + TRACK_TAG_TEXT_SIZE + 2];

// From level 35 on: 16 x 10 wire cubes in the tilted, enlarged frame of the current model-view
// matrix, each drifting on its own phase. Lighting off (colour from glColor), back faces culled.
void draw_wire_grid(double t, uint32_t ms) {
    const float* peaks = spectrum_peaks;
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const double x_wobble = 0.1 * sin(0.0033 * t);
    const double x_stretch = 0.075 * sin(0.0006 * t) + 1.0;
    const double y_stretch = 0.075 * cos(0.0007 * t) + 1.0;
    const double y_wobble = 0.1 * sin(0.00123 * t);
    const double spin = sin(0.001 * t);
    const float ax = f(0.25 * fabs(sin(0.0021 * t)));
    const float ay = f(0.1 * fabs(sin(0.00312 * t)));
    const float az = f(0.3 * fabs(sin(0.00431 * t)));
    const double pulse = 0.05 * peaks[0] + 0.25 * sin(0.0017 * t + 100.0 * peaks[16]) + 1.5;
    const double s = ms;
    begin_cube_batch();
    for (int32_t p = -8; p <= 7; ++p) {
        for (int32_t i = -5; i <= 4; ++i) {
            const int32_t q = p * i;
            const double p2 = 20.0 * q;
            const double m = 25.0 * q;
            diffuse_colour[0] = 0.05f;
            diffuse_colour[1] = f(0.025 * (cos(0.00345 * t + 0.0231 * q) + sin(0.031 * t + 0.11 * i)) +
                                 0.05 * sin(0.00423 * t + 0.121 * p) + 0.15);
            diffuse_colour[2] = f(0.025 * (cos(0.031 * q + 0.0045 * t) + sin(0.1 * i + 0.01 * t)) +
                                 0.05 * sin(0.0023 * t + 0.21 * p) + 0.1);
            diffuse_colour[3] = 1.0f;
            glColor4fv(diffuse_colour);
            glPushMatrix();
            glTranslatef(
                f(((x_wobble + p + 1.53 * sin(0.00057 * (p2 + s))) * x_stretch + 15.0) / 30.0 +
                  1.0 / 60.0),
                f((y_stretch * (1.23 * sin(0.0004 * (q + s)) + y_wobble + i) + 10.0) * 0.05 + 0.025),
                0.0f);
            glRotatef(f(90.0 * (0.21 * sin(0.0007 * (p2 + s)) + spin)), ax, ay, az);
            draw_cube(f(2.0 * (pulse + 0.21 * sin(0.0027 * (m + s))) / 960.0));
            glPopMatrix();
        }
    }
    end_cube_batch();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

// Colour batches: the many small quads of the equaliser and the edges go out as one batch each,
// their diffuse colour riding on each vertex's colour. The current colour is put back afterwards,
// the material keeps the last colour.
class ColourBatch {
public:
    explicit ColourBatch(int32_t max_quads) {
        glNormal3f(0.0f, 0.0f, 1.0f);
        recorder_.begin(GL_QUADS, max_quads * 4, true);
    }
    ~ColourBatch() { recorder_.end(); }
    // The next quads' diffuse colour; diffuse_colour follows it.
    void colour(float r, float g, float b) {
        diffuse_colour[0] = r;
        diffuse_colour[1] = g;
        diffuse_colour[2] = b;
        diffuse_colour[3] = 1.0f;
        recorder_.colour(r, g, b, 1.0f);
    }
    // One quad as draw_quad sends it (w = 2 half_w, h = 2 half_h, lying at z = h/2), moved
    // to (x, y, z): the translation is added here instead of loaded into the matrix.
    void quad(float x, float y, float z, float half_w, float half_h) {
        record_flat_quad(recorder_, x - half_w, y - half_h, x + half_w, y + half_h, z + half_h);
    }

private:
    VertexRecorder recorder_;
};

// A band of stippled squares whose sizes follow the spectrum, mirrored about its centre column;
// its height follows its own blue. The dither is new every frame: 1024 draws of the shared
// generator, in order, whether or not all of them are used. Each column's three squares stack
// downwards from (j / 64, b + 0.5, -1) in steps of 0.15.
void draw_equaliser(double t) {
    const float* peaks = spectrum_peaks;
    for (uint8_t& byte : dither) byte = static_cast<uint8_t>(next_random() & 0xAA);
    glPolygonStipple(dither);
    glEnable(GL_POLYGON_STIPPLE);
    glLoadIdentity();
    {
        ColourBatch batch(4 * 65 * 3);
        for (int32_t i = 0; i < 4; ++i) {
            const float c = f(0.05 + 0.05 * i);
            for (int32_t j = 0; j <= 64; ++j) {
                const int32_t n = std::abs(32 - j);
                const double b =
                    0.5 * (0.025 * (cos(0.0045 * t + 0.031 * j + 0.01 * i * j) +
                                    sin(0.1 * j + 0.2 * i + 0.001 * t)) +
                           0.05 * sin(0.0023 * t + 2.0 * peaks[1] + 0.3 * i + 0.21 * j)) +
                    0.3;
                batch.colour(c, c, f(b));
                const float x = j / 64.0f;
                const float y1 = f(b + 0.5);
                const float y2 = y1 - 0.15f;
                const float y3 = y2 - 0.15f;
                const float h1 = f(0.5 * (0.025 * std::sqrt(peaks[32 + 2 * n]) + 1.0 / 64.0));
                const float h2 = f(0.5 * (0.1 * std::sqrt(peaks[48 + 2 * n]) + 1.0 / 64.0));
                const float h3 = f(0.5 * (0.025 * std::sqrt(peaks[16 + 2 * n]) + 1.0 / 64.0));
                batch.quad(x, y1, -1.0f, h1, h1);
                batch.quad(x, y2, -1.0f, h2, h2);
                batch.quad(x, y3, -1.0f, h3, h3);
            }
        }
    }
    glDisable(GL_POLYGON_STIPPLE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

// Peaks decay by 5 % a frame unless the spectrum tops them. Dots show the peaks, bars (half off
// screen, so they grow inwards) the current values: the bass at the bottom and the top of the
// screen, the treble meeting in the middle, on both sides.
void draw_spectrum_edges(double t) {
    glDisable(GL_TEXTURE_2D);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    const float* spectrum = spectrum_source ? spectrum_source() : nullptr;
    if (spectrum == nullptr) spectrum = silence;
    float* peaks = spectrum_peaks;
    constexpr float DOT = 1.0f / 1024.0f;   // half edge of a dot, half height of a bar
    glLoadIdentity();
    ColourBatch batch(SCENE_SPECTRUM_BINS * 8);
    for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) {
        const float s = spectrum[i];
        const float decayed = SPECTRUM_PEAK_DECAY * peaks[i];
        peaks[i] = s > decayed ? s : decayed;
        const float y = i / 1024.0f;
        const float y2 = 1.0f - (i + 3) / 1024.0f;
        // The dots' green and the bars' blue follow the same ripple.
        const float ripple = f(0.025 * (cos(0.0045 * t + 0.031 * i) + sin(0.01 * t + 0.1 * i)) +
                               0.05 * sin(0.0023 * t + 0.21 * i) + 0.2);
        batch.colour(ripple, ripple, 0.1f);
        const float left = 3.0f * peaks[i];
        const float right = 1.0f - 3.0f * peaks[i];
        batch.quad(left, y, -1.0f, DOT, DOT);
        batch.quad(left, y2, -1.0f, DOT, DOT);
        batch.quad(right, y, -1.0f, DOT, DOT);
        batch.quad(right, y2, -1.0f, DOT, DOT);
        batch.colour(0.1f, 0.1f, ripple);
        batch.quad(0.0f, y, -1.0f, s, DOT);
        batch.quad(0.0f, y2, -1.0f, s, DOT);
        batch.quad(1.0f, y, -1.0f, s, DOT);
        batch.quad(1.0f, y2, -1.0f, s, DOT);
    }
}

// Title, artist and the comment ticker, added onto the picture; brighter while paused.
// Depth test and depth writes are still off from the edges.
void draw_track_texts(uint32_t ms) {
    set_diffuse_colour(0.1f, 0.25f, 0.75f, screen_state == SCREEN_PAUSED ? 0.5f : 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    int32_t ticker_length = 0;
    if (track_tag_source != nullptr) {
        if (track_tag_source("COMM", tag_text, TRACK_TAG_TEXT_SIZE, &ticker_length)) {
            tag_text[TRACK_TAG_TEXT_SIZE - 1] = '\0';
            ticker_window(tag_text, ticker_length, ms, ticker_text);
            // One character is 0.07 wide: the text moves left by one every 512 ms.
            draw_text(ticker_text, true, false, -f((ms % 512u) * 0.0001367187505), 0.075f, 0.01f,
                      0.0075f);
        }
        if (track_tag_source("TIT2", tag_text, TRACK_TAG_TEXT_SIZE, &ticker_length)) {
            tag_text[TRACK_TAG_TEXT_SIZE - 1] = '\0';
            draw_text(tag_text, false, true, 0.0785f, 0.03125f, 0.00175f, 0.002f);
        }
        if (track_tag_source("TPE1", tag_text, TRACK_TAG_TEXT_SIZE, &ticker_length)) {
            tag_text[TRACK_TAG_TEXT_SIZE - 1] = '\0';
            draw_text(tag_text, false, true, 0.0785f, 0.01125f, 0.00175f, 0.002f);
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

const float* (*spectrum_source)() = sound_spectrum;
bool (*track_tag_source)(const char*, char*, int32_t, int32_t*) = read_current_track_tag;

int32_t scene_texture_slot(float t) {
    const float u = std::fmod(t, 100000.0f);
    if (u < 25000.0f) return 2;
    if (u < 50000.0f) return 3;
    if (u < 75000.0f) return 5;
    return TEXTURE_SLOT_XOR;
}

// The start position comes from the frame length, which need not match the decoded text (a
// terminating zero inside the frame, a text cut to the buffer): the window is kept inside the
// string and is empty when the start lies beyond its end.
void ticker_window(const char* comment, int32_t ticker_length, uint32_t ms, char* window) {
    std::memset(ticker_string, ' ', 16);
    size_t length = 16;
    for (const char* c = comment; *c != '\0' && length < 16 + TRACK_TAG_TEXT_SIZE - 1; ++c) {
        ticker_string[length++] = *c;
    }
    ticker_string[length++] = ' ';
    ticker_string[length++] = ' ';
    const int64_t period = static_cast<int64_t>(ticker_length) + 14;
    int64_t start = period > 0 ? static_cast<int64_t>(ms / 512u) % period : 0;
    if (start > static_cast<int64_t>(length)) start = static_cast<int64_t>(length);
    size_t count = length - static_cast<size_t>(start);
    if (count > TICKER_WINDOW) count = TICKER_WINDOW;
    std::memcpy(window, ticker_string + start, count);
    window[count] = '\0';
}

namespace {

// The level picture is stretched over the whole window. While the window is larger than the
// picture on both axes every fragment of it is magnified, and the magnification filter alone
// decides its colour: plain linear minification then gives the same picture and spares the
// renderer weighing mipmap levels per pixel.
TextureDetail level_picture_detail(const GLint viewport[4]) {
    // A margin keeps the level of detail clearly below zero despite the renderer's rounding.
    const bool magnified = static_cast<double>(level_image.width) < 0.9 * viewport[2] &&
                           static_cast<double>(level_image.height) < 0.9 * viewport[3];
    return magnified ? DETAIL_MAGNIFIED : DETAIL_AS_MADE;
}

// The level picture as the window shows it, kept where the back-end keeps it
// (BackendTraits::keeps_window_picture). The picture never changes
// while a level lasts, yet magnifying it bilinearly reads four texels for every pixel of every
// picture. So it is drawn once as the picture itself, unlit in white (which leaves
// the picture's own colour), copied from the window into a texture of its own, and from then
// on that copy is laid over the window texel for pixel with the nearest texel, lit as before.
// It is made again for a new picture texture or another window size.
GLuint window_picture = 0;
GLint window_picture_side[2] = {0, 0};      // the copy texture's power-of-two size
GLint window_picture_viewport[4] = {0, 0, 0, 0};
int32_t window_picture_source = -1;          // the level picture's texture it was made from
uint32_t window_picture_serial = 0;          // picture_textures_made when it was made
VertexRecorder window_picture_quad;

GLint power_of_two_above(GLint n) {
    GLint side = 1;
    while (side < n) side <<= 1;
    return side;
}

// Makes the copy when it is missing or stale; false when the window is too large for a texture.
// Expects the level picture's state (bound texture, matrix, material) and draws into the back
// buffer, which the level picture covers right after.
bool keep_window_picture(const GLint viewport[4]) {
    if (window_picture != 0 && window_picture_source == level_image.texture &&
        window_picture_serial == picture_textures_made &&
        std::memcmp(window_picture_viewport, viewport, sizeof window_picture_viewport) == 0) {
        return true;
    }
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    const GLint side[2] = {power_of_two_above(viewport[2]), power_of_two_above(viewport[3])};
    if (viewport[2] <= 0 || viewport[3] <= 0 || side[0] > max_side || side[1] > max_side) return false;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    {
        const TextureDetailScope detail(level_picture_detail(viewport));
        draw_picture_quad(level_image);
    }
    glPopAttrib();
    if (window_picture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        window_picture = name;
        window_picture_side[0] = window_picture_side[1] = 0;
    }
    glBindTexture(GL_TEXTURE_2D, window_picture);
    if (window_picture_side[0] != side[0] || window_picture_side[1] != side[1]) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, side[0], side[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        window_picture_side[0] = side[0];
        window_picture_side[1] = side[1];
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
    window_picture_source = level_image.texture;
    window_picture_serial = picture_textures_made;
    std::memcpy(window_picture_viewport, viewport, sizeof window_picture_viewport);
    return true;
}

}  // namespace

void draw_level_picture() {
    if (level_image.texture < 0 || level_image.tex_width == 0 || level_image.tex_height == 0) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!draw_backend().traits.keeps_window_picture || !keep_window_picture(viewport)) {
        const TextureDetailScope detail(level_picture_detail(viewport));
        draw_picture_quad(level_image);
        return;
    }
    // The quad the picture covers, its texture coordinates the window pixels its corners
    // fall on: every pixel centre then lies in the middle of the texel copied from it.
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    PictureCorner corners[4];
    picture_corners(level_image, corners);
    glBindTexture(GL_TEXTURE_2D, window_picture);
    window_picture_quad.begin(GL_QUADS, 4);
    for (const PictureCorner& c : corners) {
        double at[2];
        window_point(c.x, c.y, modelview, projection, viewport, at);
        window_picture_quad.tex(static_cast<float>((at[0] - viewport[0]) / window_picture_side[0]),
                                static_cast<float>((at[1] - viewport[1]) / window_picture_side[1]));
        window_picture_quad.vertex(c.x, c.y);
    }
    window_picture_quad.end();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
}

void draw_scene() {
    const double t = screen_time_f;
    const uint32_t ms = screen_time;

    // A tilted, enlarged frame, used only by the wire grid.
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glRotatef(f(1.5 * sin(0.0017 * t + 100.0 * spectrum_peaks[24])), 0.0f, 0.0f, 1.0f);
    glScalef(2.5f, 2.5f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);

    if (level >= WIRE_GRID_FIRST_LEVEL) draw_wire_grid(t, ms);
    draw_equaliser(t);

    glBindTexture(GL_TEXTURE_2D, procedural_textures[scene_texture_slot(screen_time_f)]);
    draw_level_scene();

    draw_spectrum_edges(t);
    draw_track_texts(ms);
}
