// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_cube_batch_rule.cpp: a cube batch is drawn with the state it was opened
// with, so any other state change while cubes wait must come after a flush. The checks catch a
// change that skips the flush, and every renderer of the playing screen keeps the rule.
#include <GL/glu.h>

#include <functional>

#include "literal/literal_backend.h"
#include "gfx/meshes.h"
#include "render/render_local.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

// Runs cube batches with the break checks switched on and reads the counter of breaks they keep.
// One test applies each entry of a table of state changes between two cubes, with and without a
// flush, and expects a break only without one. Another changes what cubes may change and expects
// none, and the last draws whole playing pictures from set-up game fields. The counter is shared,
// so it is set back to zero before each measured stretch.
class CubeBatchRuleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        select_draw_path(DrawPath::GAME);
        set_cube_batch_checks(true);
        reset_cube_batch_breaks();
    }
    // Checks go off first, then the switches and the depth mask that the table's entries alter are
    // set back.
    void TearDown() override {
        set_cube_batch_checks(false);
        reset_cube_batch_breaks();
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_STIPPLE);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }
};

struct StateChange {
    const char* what;
    std::function<void()> change;
};

const StateChange CHANGES[] = {
    {"blending", [] { glEnable(GL_BLEND); }},
    {"blend function", [] { glBlendFunc(GL_ONE, GL_ONE); }},
    {"depth writes", [] { glDepthMask(GL_FALSE); }},
    {"depth test", [] { glDisable(GL_DEPTH_TEST); }},
    {"stipple", [] { glEnable(GL_POLYGON_STIPPLE); }},
    {"projection", [] {
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         gluOrtho2D(0.0, 2.0, 0.0, 2.0);
         // Back to the modelview stack, or the later matrix calls would act on the projection.
         glMatrixMode(GL_MODELVIEW);
     }},
    {"ambient material", [] {
         const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
     }},
};

TEST_F(CubeBatchRuleTest, AStateChangeUnderWaitingCubesIsCaughtAndAFlushFirstIsNot) {
    for (const StateChange& c : CHANGES) {
        for (bool flush_first : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flush_first ? ", flushed first" : ", not flushed"));
            begin_frame();
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);   // each change below differs from this state
            // Zeroed after the frame's own set-up, so that only what happens around the batch
            // counts.
            reset_cube_batch_breaks();
            glTranslatef(0.5f, 0.5f, 0.0f);
            begin_cube_batch();
            draw_cube(0.1f);
            // The flush leaves no cube waiting but the batch stays open, so the next cube joins it
            // under the new state.
            if (flush_first) flush_cube_batch();
#ifdef NDEBUG
            // With NDEBUG a break is only counted; without it the draw that finds the break ends
            // the process, hence the death test below.
            c.change();
            draw_cube(0.1f);
            end_cube_batch();
            const char* first = nullptr;
            EXPECT_EQ(cube_batch_breaks(&first) > 0, !flush_first) << first;
#else
            if (flush_first) {
                c.change();
                draw_cube(0.1f);
                end_cube_batch();
                EXPECT_EQ(cube_batch_breaks(), 0u);
            } else {
                c.change();
                EXPECT_DEATH(draw_cube(0.1f), "");
                // The death test's draw ran in a child process, so here the first cube still waits
                // under the changed state. The checks are off while the batch closes.
                set_cube_batch_checks(false);
                end_cube_batch();
                set_cube_batch_checks(true);
            }
#endif
        }
    }
}

// What may change between the cubes of a batch: their own matrix, material, texture.
TEST_F(CubeBatchRuleTest, TheCubesOwnMatrixMaterialAndTextureMayChange) {
    begin_cube_batch();
    for (int i = 0; i < 4; ++i) {
        glLoadIdentity();
        glTranslatef(0.2f * i, 0.5f, 0.0f);
        glRotatef(30.0f * i, 1.0f, 1.0f, 0.0f);
        set_diffuse_colour(0.2f * i, 0.5f, 0.3f, 1.0f);
        bind_slot(i);
        if (i == 2) glDisable(GL_LIGHTING);   // flushes by itself
        draw_cube(0.1f);
    }
    end_cube_batch();
    // Lighting went off at the third cube and stayed off for the fourth; it returns only once the
    // batch is closed.
    glEnable(GL_LIGHTING);
    EXPECT_EQ(cube_batch_breaks(), 0u);
}

TEST_F(CubeBatchRuleTest, EveryRendererOfThePlayingScreenKeepsTheRule) {
    struct Case {
        const char* what;
        uint32_t at_level;
        int32_t mode;
        std::function<void()> extra;
    };
    const Case cases[] = {
        {"falling, fractal", 1, MODE_FALLING, [] {}},
        {"falling, planes, turning", 20, MODE_FALLING, [] { board_flip = 1400; }},
        {"ball, waves", 15, MODE_BALL, [] { ball_x = 0.4f; ball_y = 0.3f; }},
        {"driller, tunnel", 40, MODE_DRILLER, [] { driller_x = 4.0f; driller_y = 10.0f; }},
        {"paused, swirl", 30, MODE_FALLING, [] { screen_state = SCREEN_PAUSED; }},
        {"effects and end, stream", 5, MODE_FALLING, [] {
             effect_timer = 9000;
             end_fade.store(800);
             level_freeze = 700;
             quadro_timer = 1200;
             all_clear_timer = 3000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case's extra step left, such as the paused screen or running
        // timers.
        reset_game_fields();
        // Six rows with holes: row 1, column 2 sums to 3 and gets value 4, while column 3 sums to
        // 4 and stays empty.
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < BOARD_COLUMNS; ++col)
                if ((r + col) % 4 != 0) board[r][col] = 1 + (r + col) % 7;
        for (int i = 0; i < 4; ++i) piece_grid[1][i] = 4;
        piece_row = 12;
        level = c.at_level;
        play_mode = c.mode;
        // Runs after the common fields are set, so a case can override them.
        c.extra();
        set_clock(40000);
        reset_cube_batch_breaks();
        draw_playing_picture();
        const char* first = nullptr;
        EXPECT_EQ(cube_batch_breaks(&first), 0u) << first;
    }
    reset_game_fields();
}

}  // namespace
