// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/board_renderer.cpp: the first half of draw_board: the backdrop bands that pulse with
// the music, the light, the board transform, the cells of rows 0..20 with the fades of removed
// cells, the flash band of a four-line clear and the star bursts of the special blocks.
#include "render/board_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "audio/game_audio.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/vertex_recorder.h"
#include "render/render_local.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

VertexRecorder recorder;   // the primitives below

constexpr int DRAWN_ROWS = 21;           // rows 0..20; row 20 shows blocks but no empty cells
constexpr float CELL = 0.05f;            // board-space cell pitch
constexpr float BLOCK_EDGE = 0.04f;      // a board block leaves a gap of 0.01 to the next cell

// The special-block star: four textured triangles, each vertex (s, t, x, y).
constexpr float STAR_SHAPE[12][4] = {
    {0.0f, 0.0f, -0.02f, 0.0f},    {1.0f, 0.0f, 0.02f, 0.0f},    {0.5f, 1.0f, 0.0f, 0.05f},
    {0.0f, 0.0f, -0.02f, 0.0f},    {1.0f, 0.0f, 0.02f, 0.0f},    {0.5f, 1.0f, 0.0f, -0.05f},
    {0.0f, 0.0f, 0.0f, -0.0125f},  {1.0f, 0.0f, 0.0f, 0.0125f},  {0.5f, 1.0f, 0.1f, 0.0f},
    {0.0f, 0.0f, 0.0f, -0.0125f},  {1.0f, 0.0f, 0.0f, 0.0125f},  {0.5f, 1.0f, -0.1f, 0.0f},
};

// The colours of the special values 8..10 (11 changes with time, 12 is black).
constexpr float SPECIAL_COLOURS[3][3] = {
    {0.8f, 0.8f, 0.05f},    // burst
    {0.9f, 0.05f, 0.05f},   // column blast
    {0.05f, 0.05f, 0.9f},   // shots
};

// What every cell of one frame shares: the clock's own sines, computed once.
struct FrameWaves {
    float time;
    float sway_axis_x;        // 0.1 sin(0.0001 T)
    float sway_axis_z;        // 0.1 sin(0.00021 T)
    float row_sway[DRAWN_ROWS];   // 20 sin(0.001 T + 0.2 r): the rows' travelling wave
    float changing_colour[3];     // the colour of value 11
    // What an empty cell's cluster shares with its row: the base grey of each channel and the
    // slow part of the tumble angle.
    float row_grey[DRAWN_ROWS][3];
    float row_tumble[DRAWN_ROWS];
};

// The three bands are centred rectangles of one colour and alpha a, blended over one another:
// where k of them overlap the picture becomes dst (1 - a)^k + c (1 - (1 - a)^k), which one layer
// of alpha 1 - (1 - a)^k gives as well. So every pixel is filled once: the part under all three,
// then the strips under two and under one, each with its merged alpha, instead of up to three
// times the screen. Expects the bands' material, blending and
// the matrix of draw_backdrop_bands.
void draw_merged_bands(const float widths[3]) {
    float half[3] = {0.5f * widths[0], 0.5f * widths[1], 0.5f * widths[2]};
    std::sort(half, half + 3);   // narrowest first
    const float alpha = diffuse_colour[3];
    float material[4] = {diffuse_colour[0], diffuse_colour[1], diffuse_colour[2], alpha};
    // Quads lie at z = 0.5 and span y -0.5..0.5, as draw_quad(w, 1) sends them.
    const auto rectangle = [](float x0, float x1) { record_flat_quad(recorder, x0, -0.5f, x1, 0.5f, 0.5f); };
    glNormal3f(0.0f, 0.0f, 1.0f);
    // Layers covered by three, two and one band: the middle, then each ring's two strips.
    for (int k = 0; k < 3; ++k) {
        const int layers = 3 - k;
        material[3] = 1.0f - std::pow(1.0f - alpha, static_cast<float>(layers));
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
        recorder.begin(GL_QUADS, 8);
        if (k == 0) {
            rectangle(-half[0], half[0]);
        } else {
            rectangle(-half[k], -half[k - 1]);
            rectangle(half[k - 1], half[k]);
        }
        recorder.end();
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
}

void draw_backdrop_bands(float t) {
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    set_diffuse_colour(
        0.2f + 0.05f * std::sin(0.00023f * t) + 0.025f * (std::sin(0.001f * t) + std::cos(0.00045f * t)),
        0.1f, 0.1f, 0.25f);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    const float widths[3] = {0.38f * (1.0f + 20.0f * spectrum_peaks[511]), 0.38f * (1.0f + 20.0f * spectrum_peaks[383]),
                             0.38f * (1.0f + 7.5f * spectrum_peaks[255])};
    draw_merged_bands(widths);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void set_light(float t) {
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, LIGHT_POSITION);
    diffuse_colour[0] = 1.0f;
    diffuse_colour[1] = 1.0f;
    diffuse_colour[2] = 0.9f + 0.025f * std::sin(0.0023f * t) + 0.075f * std::sin(0.00013f * t);
    diffuse_colour[3] = 1.0f;
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse_colour);
    glLightfv(GL_LIGHT0, GL_AMBIENT, LIGHT_AMBIENT);
}

// The board sways by at most half a degree; while it turns over for ball play it is squashed
// vertically and, at +-1000, stands upside down.
void apply_board_transform(float t) {
    glTranslatef(0.5f, 0.5f, 0.0f);
    glRotatef(0.5f * std::sin(0.001f * t), 0.5f * std::sin(0.00027f * t), 0.5f * std::sin(0.00029f * t),
              1.0f);
    glScalef(1.0f, std::cos(static_cast<float>(board_flip) * RENDER_PI / 1000.0f), 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    glTranslatef(0.3375f, 0.04f, 0.0f);
    glScalef(0.725f, 0.96f, 1.0f);
}

// A glowing band over the four rows of a four-line clear, from the lowest row still fading.
void draw_quadro_flash() {
    int lowest = -1;
    for (int r = 0; r < DRAWN_ROWS && lowest < 0; ++r)
        for (int c = 0; c < BOARD_COLUMNS; ++c)
            if (cell_fade[r][c] != 0) { lowest = r; break; }
    if (lowest < 0) return;

    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    bind_slot(TEXTURE_SLOT_SPECKLE);
    const float e = static_cast<float>(3000 - quadro_timer);
    // Negative grey draws nothing: the band glows in the first and the third second.
    const float g = 0.025f * std::sin(e * RENDER_PI / 1000.0f);
    glColor3f(g, g, g);
    const float row = static_cast<float>(lowest);
    // A grey of zero or below adds nothing anywhere: the twenty layers are left out then.
    const int layers = g > 0.0f ? 20 : 0;
    recorder.begin(GL_QUADS, layers * 4);
    for (int i = 0; i < layers; ++i) {
        const float phase = e * 2.0f * RENDER_PI / 1000.0f + static_cast<float>(i * i) * RENDER_PI / 200.0f;
        const float d = 0.001f * static_cast<float>(i) - 0.0001f * e;
        const float wobble = 0.02f * std::sin(phase);
        const float x0 = -0.025f + wobble - d;
        const float x1 = 0.475f + wobble + d;
        const float y0 = (row - 0.5f) / 20.0f - 0.005f - d;
        const float y1 = (row + 3.5f) / 20.0f + 0.005f + d;
        recorder.tex(0.0f, 0.0f); recorder.vertex(x0, y0);
        recorder.tex(0.0f, 1.0f); recorder.vertex(x0, y1);
        recorder.tex(1.0f, 1.0f); recorder.vertex(x1, y1);
        recorder.tex(1.0f, 0.0f); recorder.vertex(x1, y0);
    }
    recorder.end();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void sway(const FrameWaves& w, int row) {
    glRotatef(w.row_sway[row], w.sway_axis_x, 1.0f, w.sway_axis_z);
}

// An empty cell: four tumbling grey cubes pushed back to z = -1. The rotations accumulate.
void draw_empty_cluster(const FrameWaves& w, int r, int c) {
    const float t = w.time;
    const float fr = static_cast<float>(r);
    const float fc = static_cast<float>(c);
    const float k = static_cast<float>(r * c);
    bind_slot(TEXTURE_SLOT_XOR);
    glTranslatef(0.005f * std::sin(0.0014f * t + 0.28f * fr + 0.019f * fc) +
                     0.00125f * std::sin(0.0031f * t + 0.12f * fr + 0.017f * fc),
                 0.0f, -1.0f);
    const float green_wave = std::sin(0.001f * t + 0.1f * fr + 0.01f * k) +
                             std::cos(0.00045f * t + 0.031f * fc + 0.037f * k);
    const float* grey = w.row_grey[r];
    set_diffuse_colour(
        grey[0] + 0.025f * (std::sin(0.0015f * t + 0.09f * fr + 0.013f * k) +
                            std::cos(0.00041f * t + 0.035f * fc + 0.023f * k)),
        grey[1] + 0.025f * green_wave,
        grey[2] + 0.025f * (std::sin(0.0012f * t + 0.14f * fr + 0.011f * k) +
                            std::cos(0.00035f * t + 0.033f * fc + 0.042f * k)),
        1.0f);
    const float angle = w.row_tumble[r] + 45.0f * green_wave;
    const float edge = 2.0f * 0.025f * (0.8f - 0.1f * std::fabs(std::sin(0.0011f * t + 0.2f * fr + k)));
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            glRotatef(angle, 0.01f * static_cast<float>(b), 0.013f * static_cast<float>(a), 1.0f);
            draw_cube(edge);
        }
}

// A special block shakes by six fresh draws from the shared generator, in this order.
void draw_special_block(const FrameWaves& w, int r, int value) {
    bind_slot(TEXTURE_SLOT_SPECKLE);
    const int32_t n1 = next_random();
    const int32_t n2 = next_random();
    const int32_t n3 = next_random();
    const int32_t n4 = next_random();
    const int32_t n5 = next_random();
    const int32_t n6 = next_random();
    glTranslatef(0.001f * static_cast<float>((n1 & 5) - (n2 & 5)), 0.001f * static_cast<float>(n3 & 5), 0.0f);
    glRotatef(w.row_sway[r] + static_cast<float>((n4 & 21) - (n5 & 21)), w.sway_axis_x, 1.0f,
              w.sway_axis_z + 0.2f * static_cast<float>(n6 & 5));
    if (value == CELL_SCREEN_EFFECT)
        set_diffuse_colour(w.changing_colour[0], w.changing_colour[1], w.changing_colour[2], 1.0f);
    else {
        const float* colour = SPECIAL_COLOURS[value - CELL_BURST];
        set_diffuse_colour(colour[0], colour[1], colour[2], 1.0f);
    }
    draw_cube(BLOCK_EDGE);
}

void draw_cell_value(const FrameWaves& w, int r, int c, int32_t value) {
    if (value == 0) {
        if (r < VISIBLE_ROWS) draw_empty_cluster(w, r, c);
    } else if (has_block_colour(value)) {
        bind_slot(value - 1);
        sway(w, r);
        const float* colour = BLOCK_COLOURS[value];
        set_diffuse_colour(colour[0], colour[1], colour[2], colour[3]);
        draw_cube(BLOCK_EDGE);
    } else if (value == CELL_PLAIN_SPECIAL) {
        glBindTexture(GL_TEXTURE_2D, 0);
        sway(w, r);
        set_diffuse_colour(0.0f, 0.0f, 0.0f, 0.0f);
        draw_cube(BLOCK_EDGE);
    } else if (value >= CELL_BURST && value <= CELL_SCREEN_EFFECT) {
        draw_special_block(w, r, value);
    }
    // Other values never occur on the board; they draw nothing.
}

// A removed cell glows additively, grows to about 2.6 times its size and fades out. Only the
// coloured values have a colour: a fade that remembers an empty or special cell draws nothing.
void draw_cell_fade(const FrameWaves& w, int r, int c) {
    const int32_t f = cell_fade[r][c];
    const int32_t remembered = cell_fade_value[r][c];
    if (f == 0 || !has_block_colour(remembered)) return;
    flush_cube_batch();   // the glow blends over the cells drawn so far
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    bind_slot(remembered - 1);
    sway(w, r);
    const float* colour = BLOCK_COLOURS[remembered];
    set_diffuse_colour(colour[0], colour[1], colour[2], static_cast<float>(f) * colour[3] * 0.001f);
    const float grown = std::sqrt(std::fmax(0.0f, static_cast<float>(1000 - f) * 0.0025f));
    draw_cube(BLOCK_EDGE * (1.0f + grown));
    flush_cube_batch();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// in:  the board transform; rows 0..20 of board, cell_fade and cell_fade_value
// out: each cell drawn at (0.05 c, 0.05 r), then its fade over it; the matrix as found.
//      Special blocks draw from the shared generator in row-major order.
void draw_cells(const FrameWaves& w) {
    const bool paused = screen_state == SCREEN_PAUSED;   // the paused board shows only empty cells
    glPushMatrix();
    begin_cube_batch(DETAIL_NEARER_LEVEL);
    for (int r = 0; r < DRAWN_ROWS; ++r) {
        const float y = CELL * static_cast<float>(r);
        for (int c = 0; c < BOARD_COLUMNS; ++c) {
            const float x = CELL * static_cast<float>(c);
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            draw_cell_value(w, r, c, paused ? 0 : board[r][c]);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            draw_cell_fade(w, r, c);
            glPopMatrix();
        }
    }
    end_cube_batch();
    glPopMatrix();
}

void begin_stars(const float colour[3]) {
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    bind_slot(TEXTURE_SLOT_SPECKLE);
    glColor4f(colour[0], colour[1], colour[2], 1.0f);
}

void end_stars() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// One star, drawn four times: full size upright, and three turning copies of 1/2, 1 and 1/2
// the size (the negative scales turn them half a turn).
void draw_star(float x, float y, int32_t timer, float size, float wx, float wy) {
    const float s2 = size * size;
    const float s4 = s2 * s2;
    for (int j = -2; j <= 1; ++j) {
        glPushMatrix();
        glTranslatef(x, y, 0.0f);
        float sx = wx * s4;
        float sy = wy * s4;
        float angle = 0.0f;
        if (j != 0) {
            angle = 45.0f * static_cast<float>(j) + 0.1f * static_cast<float>(timer);
            sx /= static_cast<float>(j);
            sy /= static_cast<float>(j);
        }
        glRotatef(angle, 0.0f, 0.0f, 1.0f);
        glScalef(sx, sy, 1.0f);
        recorder.begin(GL_TRIANGLES, 12);
        for (const auto& v : STAR_SHAPE) {
            recorder.tex(v[0], v[1]);
            recorder.vertex(v[2], v[3]);
        }
        recorder.end();
        glPopMatrix();
    }
}

void draw_star_effects() {
    if (burst_timer != 0) {
        begin_stars(SPECIAL_COLOURS[0]);
        draw_star(static_cast<float>(burst_column) / 20.0f, static_cast<float>(burst_row) / 20.0f, burst_timer,
                  std::sin(static_cast<float>(burst_timer) * RENDER_PI / 2000.0f), 1.25f, 1.0f);
        end_stars();
    }
    if (column_blast_timer != 0) {
        // The top star lights first, each lower one 100 ms later; all fade out together.
        begin_stars(SPECIAL_COLOURS[1]);
        for (int32_t i = 0; i <= column_blast_row; ++i) {
            const int32_t span = 2000 - 100 * (column_blast_row - i);
            if (span <= 0 || column_blast_timer >= span) continue;
            draw_star(static_cast<float>(column_blast_column) / 20.0f, static_cast<float>(i) / 20.0f,
                      column_blast_timer,
                      std::sin(static_cast<float>(column_blast_timer) * RENDER_PI / static_cast<float>(span)),
                      0.5f, 1.0f);
        }
        end_stars();
    }
    bool any_shot = false;
    for (int c = 0; c < BOARD_COLUMNS; ++c) any_shot = any_shot || shot_timer[c] != 0;
    if (any_shot) {
        begin_stars(SPECIAL_COLOURS[2]);
        for (int c = 0; c < BOARD_COLUMNS; ++c) {
            if (shot_timer[c] == 0) continue;
            draw_star(static_cast<float>(c) / 20.0f, static_cast<float>(shot_row[c]) / 20.0f, shot_timer[c],
                      std::sin(static_cast<float>(shot_timer[c]) * RENDER_PI / 2000.0f), 0.5f, 1.0f);
        }
        end_stars();
    }
}

}  // namespace

void draw_board() {
    const float t = screen_time_f;
    FrameWaves waves;
    waves.time = t;
    waves.sway_axis_x = 0.1f * std::sin(0.0001f * t);
    waves.sway_axis_z = 0.1f * std::sin(0.00021f * t);
    for (int r = 0; r < DRAWN_ROWS; ++r) {
        const float fr = static_cast<float>(r);
        waves.row_sway[r] = 20.0f * std::sin(0.001f * t + 0.2f * fr);
        waves.row_grey[r][0] = 0.2f + 0.05f * std::sin(0.00027f * t + 0.22f * fr);
        waves.row_grey[r][1] = 0.2f + 0.05f * std::sin(0.00023f * t + 0.21f * fr);
        waves.row_grey[r][2] = 0.2f + 0.05f * std::sin(0.00025f * t + 0.26f * fr);
        waves.row_tumble[r] = 180.0f * std::sin(0.00023f * t + 0.021f * fr);
    }
    // Black whenever its sines are negative.
    waves.changing_colour[0] = std::sin(0.002f * t);
    waves.changing_colour[1] = std::sin(0.0018f * t);
    waves.changing_colour[2] = std::sin(0.0021f * t);

    draw_backdrop_bands(t);
    set_light(t);
    apply_board_transform(t);
    if (quadro_timer != 0) draw_quadro_flash();
    draw_cells(waves);
    draw_star_effects();
    draw_board_pieces();
}
