// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/screen_effects.cpp: the layers that give the playing screen its restless, analogue
// look: the score pop-ups' digit particles, the interference (stippled scan-line bands, a scrolling
// speckle layer and the level-tinted cloud layer that this file keeps changing) and the screen
// feedback that draws the finished frame back over itself, rippled or torn.
#include "render/screen_effects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/game_audio.h"
#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/draw_backend.h"
#include "gfx/vertex_recorder.h"
#include "render/feedback_shader.h"
#include "render/flash_limits.h"
#include "render/render_local.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

// The last stipple pattern of every frame; the pause and end-of-game texts draw with it.
uint8_t interference_stipple[1024];

float fraction(float v) { return v - std::floor(v); }

VertexRecorder recorder;

void full_screen_quad(float s, TextureDetail detail = DETAIL_AS_MADE) {
    recorder.begin(GL_QUADS, 4, false, detail);
    recorder.normal(0.0f, 0.0f, 1.0f);
    recorder.tex(s, 0.0f); recorder.vertex(0.0f, 0.0f);
    recorder.tex(s, 1.0f); recorder.vertex(0.0f, 1.0f);
    recorder.tex(s + 1.0f, 1.0f); recorder.vertex(1.0f, 1.0f);
    recorder.tex(s + 1.0f, 0.0f); recorder.vertex(1.0f, 0.0f);
    recorder.end();
}

// A 3 x 3 block of squares, sent centre, right, left, top, bottom, top right, bottom right,
// top left, bottom left.
constexpr float PARTICLE_OFFSETS[9][2] = {
    {0.0f, 0.0f},          {0.006975f, 0.0f},        {-0.006975f, 0.0f},
    {0.0f, 0.006975f},     {0.0f, -0.006975f},       {0.006975f, 0.006975f},
    {0.006975f, -0.006975f}, {-0.006975f, 0.006975f}, {-0.006975f, -0.006975f},
};

// One row of the screen feedback: the texture coordinate and position of each vertex of its strip.
struct StripVertex {
    float s, t, x, y;
};

// How the feedback's grid goes out: as one window quad through the feedback shader where the
// back-end takes that shortcut and the shader could be built, else each row's quads added to one
// open batch.
enum class FeedbackDraw { SHADER, QUADS };

// The quads of the grid go out as (2k + 1, 2k + 3, 2k + 2, 2k): the renderer cuts that
// quad along the same diagonal (2k to 2k + 3) as the strip's, so the torn texture coordinates
// interpolate alike. The shader's table keeps each grid line's lower and upper vertex in one texel.
void send_feedback_row(FeedbackDraw how, int row, const StripVertex* strip) {
    if (how == FeedbackDraw::SHADER) {
        for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) {
            float* texel = feedback_corners[row][i];
            texel[0] = strip[2 * i].s;
            texel[1] = strip[2 * i].t;
            texel[2] = strip[2 * i + 1].s;
            texel[3] = strip[2 * i + 1].t;
        }
        return;
    }
    for (int k = 0; k < FEEDBACK_COLUMNS; ++k) {
        for (int corner : {2 * k + 1, 2 * k + 3, 2 * k + 2, 2 * k}) {
            recorder.tex(strip[corner].s, strip[corner].t);
            recorder.vertex(strip[corner].x, strip[corner].y);
        }
    }
}

// Where a living particle stands now and how far it has faded (f, 0..1); false once it is gone.
bool place_particle(const ScoreParticle& particle, float& f, float& x, float& y) {
    const uint32_t age = particle_age(particle);
    if (age >= particle.life) return false;
    const float u = static_cast<float>(age) / static_cast<float>(particle.life);
    const float u2 = u * u;
    f = u2 * u2;
    x = (particle.x - 0.125f * std::sin(2.0f * RENDER_PI * f)) * (1.0f - f) + 0.225f * f;
    y = particle.y * (1.0f - f) + 0.95f * f;
    return true;
}

}  // namespace

// Each particle hardly moves for the first half of its life, then swings out sideways and races
// into the score display while it fades.
void draw_score_particles() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
    constexpr float HALF = 0.00225f;
    // Every particle in one draw: each particle's place is added to its vertices (the same sums
    // a translation in the matrix would make).
    int32_t alive = 0;
    for (const ScoreParticle& particle : particles) alive += particle_age(particle) < particle.life ? 1 : 0;
    glLoadIdentity();
    float last[2] = {0.0f, 0.0f};
    recorder.begin(GL_QUADS, alive * 36);
    for (const ScoreParticle& particle : particles) {
        float f;
        if (!place_particle(particle, f, last[0], last[1])) continue;
        recorder.colour(0.15f, 0.15f, 0.2f, 1.0f - f);
        for (const auto& o : PARTICLE_OFFSETS)
            record_flat_quad(recorder, last[0] + (o[0] - HALF), last[1] + (o[1] - HALF), last[0] + (o[0] + HALF),
                             last[1] + (o[1] + HALF), HALF);
    }
    recorder.end();
    // The matrix ends on the last particle, as drawing each in its own frame would leave it.
    if (alive > 0) glTranslatef(last[0], last[1], 0.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// in:  cloud_pixels as left by the previous frame; one draw from the shared generator per pixel,
//      rows 0..255, columns 0..255 in order
// out: about one pixel in eight averaged with the noise grey of this moment; the fourth byte of
//      each changed pixel cleared; the whole texture re-uploaded into the cloud slot
void update_cloud_texture() {
    bind_slot(TEXTURE_SLOT_CLOUD);
    const float z = 0.00023f * screen_time_f;
    for (int r = 0; r < CLOUD_SIZE; ++r) {
        const float y = (static_cast<float>(r) - 106.66666f) * 0.005f;
        for (int c = 0; c < CLOUD_SIZE; ++c) {
            if (next_random() >= 4096) continue;
            const float v = cloud_noise((static_cast<float>(c) + 144.0f) * 0.00125f, y, z);
            const int q = static_cast<int>(128.0f * v);
            uint8_t* pixel = &cloud_pixels[(r * CLOUD_SIZE + c) * 4];
            for (int b = 0; b < 3; ++b)
                pixel[b] = static_cast<uint8_t>(((pixel[b] & 0xFE) + (q & 0xFE)) / 2);
            pixel[3] = 0;
        }
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, CLOUD_SIZE, CLOUD_SIZE, GL_BGRA, GL_UNSIGNED_BYTE, cloud_pixels);
}

void draw_interference() {
    const float t = screen_time_f;
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA);
    const float band_alpha =
        std::pow(std::fabs(0.25f * std::cos(0.0012f * t + spectrum_peaks[8]) + 0.75f * std::sin(0.00023f * t)), 10.0f);
    diffuse_colour[3] = band_alpha;

    // At most every other pixel of a row passes.
    for (uint8_t& byte : interference_stipple) byte = static_cast<uint8_t>(next_random() & 85);
    glPolygonStipple(interference_stipple);
    glEnable(GL_POLYGON_STIPPLE);

    const float a = 0.015f * static_cast<float>(next_random()) / 32767.0f;
    const float b = 0.015f * static_cast<float>(next_random()) / 32767.0f;
    // The bands cross the screen upwards once every 50 seconds.
    const float m = std::fmod(0.0004f * t, 20.0f) - 0.5f;
    // Where the two bands overlap the lines blend over one another in this order. Each grey rides
    // on its vertices as their diffuse material, which lights them as setting it line by line
    // would, and the twenty lines go out in one draw, in the same order (the software renderer
    // allocates for every draw).
    recorder.begin(GL_QUADS, 10 * 8, true);
    recorder.normal(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 10; ++k) {
        const float g = 0.75f - 0.05f * static_cast<float>(k);
        const float h = 0.0025f * static_cast<float>(k);
        recorder.colour(g, g, g, band_alpha);
        recorder.vertex(0.0f, m + a + h);
        recorder.vertex(0.0f, m + a + h + 0.0025f);
        recorder.vertex(1.0f, m + a + h + 0.0025f);
        recorder.vertex(1.0f, m + a + h);
        recorder.vertex(0.0f, m + b - h);
        recorder.vertex(0.0f, m + b - h - 0.0025f);
        recorder.vertex(1.0f, m + b - h - 0.0025f);
        recorder.vertex(1.0f, m + b - h);
    }
    recorder.end();
    const float last = 0.75f - 0.05f * 9.0f;
    set_diffuse_colour(last, last, last, band_alpha);

    // A speckle layer that scrolls sideways fast modulates the picture.
    glDisable(GL_POLYGON_STIPPLE);
    glEnable(GL_TEXTURE_2D);
    bind_slot(TEXTURE_SLOT_SPECKLE);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    const float speckle = 0.25f * std::cos(0.002f * t + spectrum_peaks[8]) + 0.75f * std::sin(0.0003f * t);
    set_diffuse_colour(0.875f, 0.875f, 0.875f, speckle * speckle);
    full_screen_quad(fraction(0.13f * t));

    update_cloud_texture();

    // The cloud is added in a colour that changes every five levels, over a picture kept at two
    // thirds or more; ten times darker while paused.
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    const float tint = static_cast<float>(level / 5);
    const float dim = screen_state == SCREEN_PAUSED ? 0.1f : 1.0f;
    set_diffuse_colour(dim * std::fabs(std::sin(tint)), dim * std::fabs(std::sin(0.75f * tint + 100.0f)),
                      dim * std::fabs(std::sin(0.666f * tint + 300.0f)),
                      0.666f + 0.333f * std::fabs(0.25f * std::cos(0.00013f * t) + 0.75f * std::sin(0.0003f * t)));
    // The cloud is smooth noise, 256 texels stretched over the screen: neighbouring texels differ
    // by a step of grey or two, so each texel may fill its block of pixels unblended, which spares
    // the renderer the bilinear weights of a whole-screen layer (DETAIL_BLOCKY).
    full_screen_quad(0.0f, DETAIL_BLOCKY);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void draw_screen_feedback() {
    const float t = screen_time_f;
    // Copy the lower left of the frame; never more than the copy texture holds.
    const int32_t w = std::min({max_texture_size, settings.window_width, static_cast<int32_t>(screen_copy_width)});
    const int32_t h = std::min({max_texture_size, settings.window_height, static_cast<int32_t>(screen_copy_height)});
    if (screen_copy_texture == 0 || w <= 0 || h <= 0) return;
    glBindTexture(GL_TEXTURE_2D, screen_copy_texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    // Texture coordinates of the window's far edges; above 1 they repeat the copy.
    const float su = static_cast<float>(settings.window_width) / static_cast<float>(screen_copy_width);
    const float sv = static_cast<float>(settings.window_height) / static_cast<float>(screen_copy_height);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA);
    const float g = std::fmax(0.0f, 0.8f * std::sin((t - 4400.0f) * 0.0005416539f) + 0.2f * std::sin(0.0023f * t));
    const float k = feedback_strength;   // 1 but while the reduced-flash mode fades it
    set_diffuse_colour(k, k, k, 1.0f - k * g * g * g);

    // Drawn 0.5 % larger about the centre, so repeated frames stream outwards.
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(1.005f, 1.005f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);

    const int32_t ripple = effect_timer;
    StripVertex strip[2 * (FEEDBACK_COLUMNS + 1)];
    const FeedbackDraw how = draw_backend().traits.feedback_through_shader && feedback_shader_ready()
                                 ? FeedbackDraw::SHADER
                                 : FeedbackDraw::QUADS;
    if (how == FeedbackDraw::QUADS) recorder.begin(GL_QUADS, FEEDBACK_ROWS * FEEDBACK_COLUMNS * 4);
    float column_s[FEEDBACK_COLUMNS + 1];
    for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) column_s[i] = 0.1f * static_cast<float>(i) * su;

    if (ripple != 0) {
        // The picture swims in slow waves that swell and die away over the 15 seconds.
        const float p = std::sin(static_cast<float>(ripple) * RENDER_PI / 15000.0f);
        const float row_rate = 0.05f + 0.02f * std::sin(0.00009f * t);
        const float column_rate = 0.7f + 0.1f * std::sin(0.00007f * t);
        float column_a[FEEDBACK_COLUMNS + 1];
        float column_b[FEEDBACK_COLUMNS + 1];
        for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) {
            const float fi = static_cast<float>(i);
            column_a[i] = std::sin(0.3141593f * fi) * 0.2f * p;
            column_b[i] = 0.25f * std::sin(0.0014f * t + column_rate * fi) * p;
        }
        for (int j = 0; j < FEEDBACK_ROWS; ++j) {
            const float fj = static_cast<float>(j);
            const float y0 = fj / 256.0f, y1 = (fj + 1.0f) / 256.0f;
            const float t0 = sv * fj / 256.0f, t1 = sv * (fj + 1.0f) / 256.0f;
            const float row_a = std::sin(0.0024f * t + row_rate * fj);
            const float row_b = std::sin(RENDER_PI * fj / 256.0f);
            for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) {
                const float x = 0.1f * static_cast<float>(i);
                const float A = column_a[i] * row_a;
                const float B = column_b[i] * row_b;
                const float s = column_s[i] * (1.0f + A) - 0.2f * A;
                strip[2 * i] = StripVertex{s, (1.0f + B) * t0 - 0.125f * B, x, y0};
                strip[2 * i + 1] = StripVertex{s, (1.0f + B) * t1 - 0.125f * B, x, y1};
            }
            send_feedback_row(how, j, strip);
        }
    } else {
        // A band of 32 rows of horizontal tearing runs down the screen every 2.56 seconds during
        // the first 2.56 seconds of every 20.48; stray tears flicker at random otherwise.
        const bool band_running = std::fmod(0.1f * t, 2048.0f) < 256.0f;
        const float band = std::fmod(0.1f * t, 256.0f);
        // The shimmer of a grid line is shared by the rows above and below it: each line's
        // sines are computed once, the lower line's carried over from the previous row.
        float shimmer_s[2][FEEDBACK_COLUMNS + 1];
        float shimmer_t[2][FEEDBACK_COLUMNS + 1];
        const auto grid_line = [&](int line, float* out_s, float* out_t) {
            for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) {
                const float p = t + 200.0f * static_cast<float>(line) * static_cast<float>(i);
                out_s[i] = 0.00125f * std::sin(0.001f * p);
                out_t[i] = 0.00125f * std::cos(0.0024f * p);
            }
        };
        grid_line(0, shimmer_s[0], shimmer_t[0]);
        for (int j = 0; j < FEEDBACK_ROWS; ++j) {
            const float fj = static_cast<float>(j);
            const float y0 = fj / 256.0f, y1 = (fj + 1.0f) / 256.0f;
            const float t0 = sv * fj / 256.0f, t1 = sv * (fj + 1.0f) / 256.0f;
            const float* low_s = shimmer_s[j % 2];
            const float* low_t = shimmer_t[j % 2];
            float* high_s = shimmer_s[(j + 1) % 2];
            float* high_t = shimmer_t[(j + 1) % 2];
            grid_line(j + 1, high_s, high_t);
            for (int i = 0; i <= FEEDBACK_COLUMNS; ++i) {
                float o = 0.0f;
                if (band_running || next_random() < 512) {
                    const float d = std::fabs((256.0f - fj) - band);
                    if (d < 16.0f)
                        o = (0.05f * static_cast<float>(next_random()) / 32767.0f - 0.025f) * (1.0f - d / 16.0f);
                }
                const float x = 0.1f * static_cast<float>(i);
                strip[2 * i] = StripVertex{column_s[i] + low_s[i] + o, t0 + low_t[i], x, y0};
                strip[2 * i + 1] = StripVertex{column_s[i] + high_s[i] + o, t1 + high_t[i], x, y1};
            }
            send_feedback_row(how, j, strip);
        }
    }

    if (how == FeedbackDraw::QUADS) recorder.end();
    // The current texture coordinate ends as the grid's last vertex leaves it.
    const StripVertex& last = strip[2 * FEEDBACK_COLUMNS + 1];
    if (how == FeedbackDraw::SHADER) draw_feedback_quad(last.s, last.t);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}
