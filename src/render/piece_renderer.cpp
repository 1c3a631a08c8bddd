// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/piece_renderer.cpp: the second half of draw_board: what moves on the board. The
// refused-turn stipple, the rescue picture, the falling piece with its slide, fall and turn
// animations and landing outline, the two previews, the paddle and ball, the driller with its
// time bar, and the combo counters.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/game_state.h"
#include "gfx/text.h"
#include "gfx/vertex_recorder.h"
#include "render/board_renderer.h"
#include "render/render_local.h"
#include "base/display_modes.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

VertexRecorder recorder;   // the primitives below

constexpr float CELL = 0.05f;
constexpr float PIECE_EDGE = 0.045f;          // piece cubes are larger than the board's 0.04
constexpr float BOARD_ASPECT = 0.7552083f;    // 0.725 / 0.96: the previews keep the board's aspect

// Rebuilt each frame while a turn was refused: its first 128 bytes are the 32 x 32 pattern, its
// first two 16-bit words shake the piece.
uint8_t blocked_stipple[1024];

// The refused-turn stipple: 1024 + 2 x (200 - d) draws from the shared generator, in this order.
void build_blocked_stipple(int32_t d) {
    for (uint8_t& byte : blocked_stipple) byte = static_cast<uint8_t>(next_random() | d);
    for (int32_t n = 200 - d; n > 0; --n) {
        const int32_t a = next_random();
        const int32_t b = next_random();
        blocked_stipple[b % 1024] |= static_cast<uint8_t>(a);
    }
    glPolygonStipple(blocked_stipple);
    glEnable(GL_POLYGON_STIPPLE);
}

// The piller pictures are dark on white and multiply; the driller pictures are light on black
// and add.
void character_blend() {
    if (piller_mode)
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    else
        glBlendFunc(GL_ONE, GL_ONE);
}

// A character picture on the unit square centred on the origin; all of them share the size
// of the first.
void draw_character_quad() { draw_picture_quad(character_images[0]); }

// The first three character pictures cycle every 256 ms at half brightness beside the board
// while a driller rescue may still come.
void draw_rescue_picture() {
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    character_blend();
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, picture_name(character_images[(screen_time / 256) % 3]));
    set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.85f, 0.5f, 0.0f);
    glScalef(0.07f, 0.07f, 1.0f);
    glTranslatef(0.0f, 0.125f, 0.0f);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    draw_character_quad();
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// The lowest row the piece reaches straight down from where it is (it may be below 0 when the
// piece's lowest grid rows are empty); false when it does not fit where it is.
bool find_landing_row(int32_t& row) {
    if (!fits(piece_grid, piece_row, piece_column)) return false;
    row = piece_row;
    while (fits(piece_grid, row - 1, piece_column)) --row;
    return true;
}

// A dark blue square frame at the landing place of one piece cell.
void draw_landing_outline(float piece_x, float piece_y, int32_t landing, int i, int j, float alpha) {
    glPushMatrix();
    glTranslatef(-piece_x, -piece_y, 0.0f);
    glLineWidth(3.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glTranslatef(CELL * static_cast<float>(piece_column + j), CELL * static_cast<float>(landing + i), 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    set_diffuse_colour(0.125f, 0.125f, 0.4f, alpha);
    recorder.begin(GL_QUADS, 4);
    recorder.normal(0.0f, 0.0f, 1.0f);
    recorder.vertex(0.0225f, 0.0225f, 0.0225f);
    recorder.vertex(-0.0225f, 0.0225f, 0.0225f);
    recorder.vertex(-0.0225f, -0.0225f, 0.0225f);
    recorder.vertex(0.0225f, -0.0225f, 0.0225f);
    recorder.end();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPopMatrix();
}

void set_piece_colour(int32_t value, float alpha) {
    const float* colour = BLOCK_COLOURS[value];
    set_diffuse_colour(colour[0], colour[1], colour[2], alpha * colour[3]);
}

void draw_falling_piece(float t, float alpha) {
    if (board_flip != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    // The piece glides sideways after a move and slides down smoothly through each row.
    const float piece_x = CELL * (static_cast<float>(piece_column) + 0.001f * static_cast<float>(slide_offset));
    const float piece_y = CELL * (static_cast<float>(piece_row) + 0.0001333333f * static_cast<float>(fall_delay));
    glPushMatrix();
    glTranslatef(piece_x, piece_y, 0.0f);

    // Found once per frame: it is the same for every cell.
    int32_t landing = 0;
    const bool outline = level < 3 && piece_row < 18 && find_landing_row(landing) && landing <= piece_row - 2;

    float shake_x = 0.0f;
    float shake_y = 0.0f;
    if (blocked_flash != 0) {
        const int32_t w0 = blocked_stipple[0] | (blocked_stipple[1] << 8);
        const int32_t w1 = blocked_stipple[2] | (blocked_stipple[3] << 8);
        shake_x = 0.0125f * (static_cast<float>(w0 ^ 65535) / 32767.0f - 0.5f);
        shake_y = 0.0125f * (static_cast<float>(w1 ^ 65535) / 32767.0f - 0.5f);
    }

    // Each cell moves on a straight line from where the turn took it.
    const float u = static_cast<float>(std::abs(turn_offset)) / 1000.0f;
    const float p = 1.0f - u;
    const float span = piece_type >= 4 ? 4.0f : 3.0f;
    const float axis_x = 0.1f * std::sin(0.0001f * t);
    const float axis_z = 0.1f * std::sin(0.00021f * t);

    begin_cube_batch();
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        const float angle = 20.0f * std::sin(0.001f * t + 0.2f * fi);
        for (int j = 0; j < 4; ++j) {
            const float fj = static_cast<float>(j);
            const int32_t value = piece_grid[i][j];
            if (outline && value != 0) {
                flush_cube_batch();   // the outline is drawn between the cubes, in line mode
                draw_landing_outline(piece_x, piece_y, landing, i, j, alpha);
            }
            glPushMatrix();
            if (blocked_flash != 0) glTranslatef(shake_x, shake_y, 0.0f);
            float before_x;
            float before_y;
            if (turn_offset >= 0) {
                before_x = CELL * fi;
                before_y = CELL * (span - fj);
            } else {
                before_x = CELL * (span - fi);
                before_y = CELL * fj;
            }
            glTranslatef(p * CELL * fj + u * before_x, p * CELL * fi + u * before_y, 0.0f);
            glRotatef(angle, axis_x, 1.0f, axis_z);
            if (has_block_colour(value)) {
                bind_slot(value - 1);
                set_piece_colour(value, alpha);
                draw_cube(PIECE_EDGE);
            }
            glPopMatrix();
        }
    }
    end_cube_batch();
    glPopMatrix();
    glDisable(GL_POLYGON_STIPPLE);
}

// One preview piece; the rotation wave is given as (speed, axis x speed, axis z speed).
void draw_preview_cells(int32_t type, float t, float alpha, float speed, float axis_x_speed,
                        float axis_z_speed) {
    if (type < 0 || type >= SHAPE_COUNT) return;
    const float axis_x = 0.1f * std::sin(axis_x_speed * t);
    const float axis_z = 0.1f * std::sin(axis_z_speed * t);
    begin_cube_batch();
    for (int i = 0; i < 4; ++i) {
        const float angle = 40.0f * std::sin(speed * t + 0.2f * static_cast<float>(i));
        for (int j = 0; j < 4; ++j) {
            glPushMatrix();
            glTranslatef(CELL * static_cast<float>(j), CELL * static_cast<float>(i), 0.0f);
            glRotatef(angle, axis_x, 1.0f, axis_z);
            const int32_t value = PIECE_SHAPES[type][i][j];
            if (has_block_colour(value)) {
                bind_slot(value - 1);
                set_piece_colour(value, alpha);
                draw_cube(PIECE_EDGE);
            }
            glPopMatrix();
        }
    }
    end_cube_batch();
}

// When a new piece arrives the next piece glides from the small back place to the front place
// while the new piece after next grows from almost nothing.
void draw_previews(float t, float alpha) {
    const float s = static_cast<float>(spawn_timer) / 1000.0f;
    const float wob = 1.0f + 0.012f * std::sin(0.003f * t) + 0.02f * std::sin(0.0022f * t);

    glLoadIdentity();
    glTranslatef(0.0775f - 0.07f * s, 0.275f, -s);
    float sy = (1.125f - 0.4f * s) * wob;
    glScalef(BOARD_ASPECT * sy, sy, wob);
    draw_preview_cells(next_type, t, alpha, 0.001f, 0.0001f, 0.00021f);

    glLoadIdentity();
    glTranslatef(0.0075f, 0.275f, -1.0f);
    sy = (0.725f - 0.72f * s) * wob;
    glScalef(BOARD_ASPECT * sy, sy, wob);
    draw_preview_cells(second_type, t, alpha, 0.0012f, 0.00012f, 0.00041f);

    glDisable(GL_BLEND);
}

void draw_combo(int32_t combo, bool wave) {
    char text[32];
    std::snprintf(text, sizeof text, "x%u Combo", static_cast<unsigned>(combo));
    draw_text(text, wave, false, 0.28f, 0.6f, 0.008f, 0.01f);
}

// Paddle and ball are squeezed to nothing while the board stands upright and shown at full
// width once it stands upside down.
void draw_ball_play(float t) {
    const float squeeze = 0.001f * static_cast<float>(std::abs(board_flip));
    begin_cube_batch();   // the five cubes change only their matrix and material
    glPushMatrix();
    bind_slot(4);
    set_diffuse_colour(0.9f, 0.3f, 0.3f, 1.0f);
    glTranslatef(0.475f * paddle_x + 0.0125f, 0.9f, 0.0f);
    glScalef(squeeze, 1.0f, 1.0f);
    for (int n = 0; n < 4; ++n) {
        if (n > 0) glTranslatef(0.025f, 0.0f, 0.0f);
        draw_cube(0.025f);
    }
    glPopMatrix();
    glPushMatrix();
    bind_slot(4);
    set_diffuse_colour(0.9f, 0.9f, 0.9f, 1.0f);
    glTranslatef(0.475f * ball_x - 0.0125f, ball_y - 0.0125f, 0.0f);
    glScalef(squeeze, 1.0f, 1.0f);
    glRotatef(200000.0f * std::sin(0.00089f * t) * ball_dx, 0.0f, 0.0f, 1.0f);
    draw_cube(0.025f);
    end_cube_batch();
    glLoadIdentity();
    if (ball_combo > 2) draw_combo(ball_combo, false);
    glPopMatrix();
}

// The driller picture: 0 facing down, 1-2 drilling down, 3-4 falling, 5 facing left, 6-7
// drilling left, 8-9 walking left, 10 facing right, 11-12 drilling right, 13-14 walking right,
// 15-16 driller play running out.
int32_t driller_picture() {
    const int32_t blink = static_cast<int32_t>((screen_time / 64) % 2);
    const int32_t slow = static_cast<int32_t>((screen_time / 256) % 2);
    const int32_t facing = driller_facing & ~DRILLING;
    int32_t base = 0;
    if (facing == FACING_LEFT) base = 5;
    else if (facing == FACING_RIGHT) base = 10;
    int32_t n = (driller_facing & DRILLING) != 0 ? base + 1 + blink : base;
    if (n == 5 && driller_walking) n = 8 + slow;
    if (n == 10 && driller_walking) n = 13 + slow;
    // Falling: nothing under the feet and no jump running. A place off the board counts as solid.
    if (driller_y > 0.01f && jump_timer == 0) {
        const float row = 20.0f * driller_y - 0.1f;
        const float column = 10.0f * driller_x;
        // Only places near the board are turned into cell numbers; the rest is off the board.
        const bool near = row < 100.0f && column > -100.0f && column < 100.0f;
        if (near && board_cell(static_cast<int32_t>(row), static_cast<int32_t>(column), 1) == 0) n = 3 + blink;
    }
    if (driller_time < 500) n = driller_time >= 250 ? 15 : 16;
    return n;
}

void draw_driller_play() {
    glPushMatrix();
    set_diffuse_colour(0.9f, 0.9f, 0.9f, 1.0f);
    glTranslatef(0.475f * driller_x - 0.0125f, driller_y - 0.0125f, 0.0f);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    character_blend();

    // Two cells wide, standing on its position.
    glBindTexture(GL_TEXTURE_2D, picture_name(character_images[driller_picture()]));
    set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
    glScalef(0.1f, 0.1f, 1.0f);
    glTranslatef(0.0f, 0.25f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_character_quad();

    // The time bar beside the board: the fill meets the frame at the start and shrinks towards
    // the centre as driller play runs out.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glLoadIdentity();
    glTranslatef(0.85f, 0.5f, 0.0f);
    glScalef(static_cast<float>(driller_time) * 1.333333e-05f, 0.02f, 1.0f);
    glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
    recorder.begin(GL_QUADS, 4);
    recorder.vertex(-0.5f, -0.5f);
    recorder.vertex(-0.5f, 0.5f);
    recorder.vertex(0.5f, 0.5f);
    recorder.vertex(0.5f, -0.5f);
    recorder.end();
    glLoadIdentity();
    glTranslatef(0.85f, 0.5f, 0.0f);
    glScalef(0.2f, 0.02f, 1.0f);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    recorder.begin(GL_LINES, 8);
    recorder.vertex(-0.51f, -0.7f); recorder.vertex(-0.51f, 0.7f);
    recorder.vertex(0.51f, -0.7f);  recorder.vertex(0.51f, 0.7f);
    recorder.vertex(-0.51f, -0.7f); recorder.vertex(0.51f, -0.7f);
    recorder.vertex(-0.51f, 0.7f);  recorder.vertex(0.51f, 0.7f);
    recorder.end();

    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glLoadIdentity();
    if (drill_combo > 4) draw_combo(drill_combo, true);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace

void draw_board_pieces() {
    const float t = screen_time_f;
    if (blocked_flash != 0) build_blocked_stipple(blocked_flash);
    if (rescue_available) draw_rescue_picture();
    if (screen_state == SCREEN_PLAYING) {
        // Piece, previews and outline fade out while the board turns over for ball play.
        const float alpha = std::fabs(std::cos(static_cast<float>(std::abs(board_flip)) * RENDER_PI / 2000.0f));
        switch (play_mode) {
        case MODE_FALLING:
            draw_falling_piece(t, alpha);
            draw_previews(t, alpha);
            break;
        case MODE_BALL: draw_ball_play(t); break;
        case MODE_DRILLER: draw_driller_play(); break;
        default: break;
        }
    }
    // A refused turn outside falling-piece play must not leave the stipple on for later stages.
    glDisable(GL_POLYGON_STIPPLE);
}
