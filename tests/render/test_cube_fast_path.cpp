// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_cube_fast_path.cpp: the batched cube path draws the same picture as the
// literal one. Fixed inputs (a board with a stack, pieces and a fading cell, every level-scene
// family, the HUD numbers and texts) are drawn on both paths and the read-back pixels compared.
//
// Allowed: whole pictures hold the PSNR rule (40 dB over the picture, 30 dB in every tile); a
// picture of text alone may differ by at most 2 on a channel except on 0.1 % of the pixels. The
// batched path turns vertices on the CPU instead of in the renderer's vertex stage,
// so positions, depths and lit colours can differ in their last bits: a lit colour may round to
// the next step, and a pixel whose centre lies right on a cube's edge or where two cubes meet at
// equal depth may go to the other one.
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

#include "literal/literal_backend.h"
#include "gfx/level_scenes.h"
#include "gfx/meshes.h"
#include "gfx/scene.h"
#include "gfx/text.h"
#include "render/board_renderer.h"
#include "render/hud.h"
#include "render/overlays.h"
#include "render/screen_effects.h"
#include "render/render_local.h"
#include "render_fixture.h"
#include "../common/picture_compare.h"

using namespace rendertest;

namespace {

float fixed_spectrum_values[SCENE_SPECTRUM_BINS];
const float* fixed_spectrum() { return fixed_spectrum_values; }

bool fixed_tags(const char* frame, char* out, int32_t out_size, int32_t* ticker_length) {
    const char* text = std::strcmp(frame, "COMM") == 0 ? "a comment that scrolls"
                       : std::strcmp(frame, "TIT2") == 0 ? "Title" : "Artist";
    std::snprintf(out, static_cast<size_t>(out_size), "%s", text);
    *ticker_length = static_cast<int32_t>(std::strlen(text));
    return true;
}

struct Difference {
    int over_two = 0;   // pixels with a channel off by more than 2
    int changed = 0;    // pixels with any difference
    int largest = 0;
};

Difference compare(const Frame& a, const Frame& b) {
    Difference d;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a.rgb[i + k] - b.rgb[i + k]));
        if (worst > 0) ++d.changed;
        if (worst > 2) ++d.over_two;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// A distinct-colour count, so a test cannot pass on two empty pictures.
int distinct_colours(const Frame& f) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < f.rgb.size(); i += 3 * 97) {
        seen.push_back(static_cast<uint32_t>(f.rgb[i] << 16 | f.rgb[i + 1] << 8 | f.rgb[i + 2]));
    }
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class CubeFastPathTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        fill_textures(true);
        saved_spectrum_ = spectrum_source;
        saved_tags_ = track_tag_source;
        spectrum_source = fixed_spectrum;
        track_tag_source = fixed_tags;
        for (int i = 0; i < SCENE_SPECTRUM_BINS; ++i)
            fixed_spectrum_values[i] = 0.02f + 0.3f * static_cast<float>((i * 37) % 11) / 11.0f;
        lay_board();
    }
    void TearDown() override {
        spectrum_source = saved_spectrum_;
        track_tag_source = saved_tags_;
        select_draw_path(DrawPath::GAME);
        fill_textures(false);
    }

    // A stack with holes, every special value, a fading cell and a falling piece.
    static void lay_board() {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c)
                if ((r * 7 + c * 3) % 10 != 0) board[r][c] = 1 + (r * 3 + c) % 7;
        board[2][3] = CELL_BURST;
        board[5][6] = CELL_SHOTS;
        board[7][1] = CELL_PLAIN_SPECIAL;
        board[6][4] = CELL_SCREEN_EFFECT;
        cell_fade[9][2] = 600;
        cell_fade_value[9][2] = 3;
        for (int i = 0; i < 4; ++i) piece_grid[1][i] = 5;
        piece_row = 14;
        piece_column = 3;
        score = 1234567;
        lines_total = 42;
        pieces_locked = 77;
    }

    // The playing screen's scene, board and HUD stages at a fixed moment, on one path.
    Frame draw_picture(DrawPath path, uint32_t at_level, uint32_t ms) {
        select_draw_path(path);
        reset_cube_batch_counts();
        level = at_level;
        set_clock(ms);
        random_state = 4242;
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        for (int i = 0; i < SCENE_SPECTRUM_BINS; ++i) spectrum_peaks[i] = 0.5f * fixed_spectrum_values[i];
        begin_frame();
        glBindTexture(GL_TEXTURE_2D, procedural_textures[2]);
        draw_scene();
        begin_stage();
        draw_board();
        begin_stage();
        draw_hud();
        return read_frame();
    }

    void expect_same_picture(uint32_t at_level, uint32_t ms, const char* what) {
        const Frame literal = draw_picture(DrawPath::LITERAL, at_level, ms);
        EXPECT_EQ(cube_batch_counts().cubes, 0u) << what;
        const Frame batched = draw_picture(DrawPath::GAME, at_level, ms);
        const CubeBatchCounts counts = cube_batch_counts();
        // The batched path really ran and left hidden faces out.
        EXPECT_GT(counts.cubes, 100u) << what;
        EXPECT_LT(counts.faces, 6u * counts.cubes) << what;
        EXPECT_GT(distinct_colours(literal), 50) << what;
        // The merged backdrop bands round once where the literal path rounds up to three times,
        // so most pixels may differ by one: the rule is the PSNR one.
        EXPECT_TRUE(gltest::pictures_match(literal, batched, std::string("fast_path_") + what));
    }

private:
    const float* (*saved_spectrum_)() = nullptr;
    bool (*saved_tags_)(const char*, char*, int32_t, int32_t*) = nullptr;
};

TEST_F(CubeFastPathTest, EverySceneFamilyLooksTheSameOnBothPaths) {
    const uint32_t levels[LEVEL_SCENE_COUNT] = {1, 5, 10, 15, 20, 25, 30, 35};
    const char* names[LEVEL_SCENE_COUNT] = {"fractal", "stream", "ball", "waves",
                                            "planes", "twin_streams", "swirl", "tunnel"};
    for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) expect_same_picture(levels[f], 31234u + 977u * f, names[f]);
}

TEST_F(CubeFastPathTest, TheTurningBoardAndAnEndOfLevelNinthLookTheSame) {
    // Mid-turn the board is squashed and mirrored; a ninth level's digits pulse and turn.
    board_flip = 1400;
    expect_same_picture(19, 45678u, "turning_board");
    board_flip = 0;
    quadro_timer = 1200;
    all_clear_timer = 3000;
    expect_same_picture(29, 51234u, "hud_effects");
}

// The flip flash adds nothing at rest; the fast path leaves its quad out then.
TEST_F(CubeFastPathTest, TheFlipFlashLooksTheSameAtRestAndMidTurn) {
    for (int32_t flip : {FLIP_TURNED, -500, 0}) {
        board_flip = flip;
        Frame frames[2];
        for (DrawPath path : {DrawPath::LITERAL, DrawPath::GAME}) {
            select_draw_path(path);
            begin_frame();
            glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            draw_flip_flash();
            frames[static_cast<int>(path)] = read_frame();
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "flip " << flip;
        const Rgb centre = frames[1].at(0.5, 0.5);
        if (flip == -500) EXPECT_GT(centre.b, 140) << "mid-turn the flash adds blue";
        else EXPECT_LE(centre.b, 128) << "at rest nothing is added";
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// The pause panel's big words are stippled, depth-tested cubes: hidden faces may go there too.
TEST_F(CubeFastPathTest, ThePausePanelLooksTheSame) {
    screen_state = SCREEN_PAUSED;
    static uint8_t cloud[sizeof cloud_pixels];   // the interference changes the cloud in place
    std::memcpy(cloud, cloud_pixels, sizeof cloud);
    Frame frames[2];
    for (DrawPath path : {DrawPath::LITERAL, DrawPath::GAME}) {
        frames[static_cast<int>(path)] = draw_picture(path, 12, 23456u);
        begin_stage();
        std::memcpy(cloud_pixels, cloud, sizeof cloud);
        random_state = 99;
        draw_interference();   // sets the stipple the panel's words use
        begin_stage();
        draw_pause_overlay();
        frames[static_cast<int>(path)] = read_frame();
    }
    screen_state = SCREEN_PLAYING;
    EXPECT_GT(distinct_colours(frames[0]), 20);
    EXPECT_TRUE(gltest::pictures_match(frames[0], frames[1], "fast_path_pause_panel"));
}

TEST_F(CubeFastPathTest, TextOnItsOwnLooksTheSame) {
    Frame frames[2];
    for (DrawPath path : {DrawPath::LITERAL, DrawPath::GAME}) {
        select_draw_path(path);
        set_clock(20000);
        begin_frame();
        bind_slot(0);
        set_diffuse_colour(0.8f, 0.6f, 0.3f, 1.0f);
        draw_text("KOLVANE 3000: 0123456789", true, false, 0.05f, 0.5f, 0.006f, 0.008f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        set_diffuse_colour(0.2f, 0.3f, 0.9f, 0.5f);
        draw_text("added over it", false, false, 0.1f, 0.45f, 0.01f, 0.012f);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        frames[static_cast<int>(path)] = read_frame();
    }
    const Difference d = compare(frames[0], frames[1]);
    EXPECT_GT(distinct_colours(frames[0]), 20);
    EXPECT_LE(d.over_two * 1000, WIDTH * HEIGHT) << d.over_two << " pixels off by more than 2";
}

TEST_F(CubeFastPathTest, ABatchRestoresTheStateItTouches) {
    select_draw_path(DrawPath::GAME);
    reset_cube_batch_counts();
    const float diffuse[4] = {0.3f, 0.4f, 0.5f, 0.6f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    bind_slot(3);
    begin_cube_batch();
    glTranslatef(0.5f, 0.5f, 0.0f);
    draw_cube(0.1f);
    bind_slot(4);   // a new texture flushes the cube drawn with slot 3
    draw_cube(0.1f);
    end_cube_batch();
    EXPECT_EQ(cube_batch_counts().draws, 2u);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(static_cast<GLuint>(texture), procedural_textures[4]);
    float material[4], colour[4], normal[3], matrix[16];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(material[i], diffuse[i]);
    EXPECT_FLOAT_EQ(colour[2], 0.3f);
    EXPECT_FLOAT_EQ(normal[1], -1.0f);
    EXPECT_FLOAT_EQ(matrix[12], 0.5f);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), GL_FALSE);
    GLint array_on = 1;
    glGetIntegerv(GL_VERTEX_ARRAY, &array_on);
    EXPECT_EQ(array_on, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture whose levels 0..3 are white and 4 on black: a face at level of detail 3.3 shows 70 %
// grey when the two nearest levels are blended and white when the nearer one is read alone.
TEST_F(CubeFastPathTest, SmallFaceBatchesReadTheNearerMipmapLevelAndKeepTheFilter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint8_t> level(256 * 256 * 4);
    for (int k = 0; (256 >> k) > 0; ++k) {
        std::fill(level.begin(), level.end(), static_cast<uint8_t>(k <= 3 ? 255 : 0));
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGB8, 256 >> k, 256 >> k, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The face is 26 pixels high: 256 / 26 = 2^3.3 (and less across, the wider side).
    constexpr float EDGE = 26.0f / HEIGHT;
    const struct {
        DrawPath path;
        TextureDetail detail;
        int low, high;   // the face centre's red
    } cases[] = {
        {DrawPath::LITERAL, DETAIL_NEAREST_TEXEL, 160, 200},   // the literal path always blends
        {DrawPath::GAME, DETAIL_AS_MADE, 160, 200},
        {DrawPath::GAME, DETAIL_NEARER_LEVEL, 250, 255},
        {DrawPath::GAME, DETAIL_NEAREST_TEXEL, 250, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(c.path) << ", detail " << c.detail);
        select_draw_path(c.path);
        begin_frame();
        glDisable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, texture);
        begin_cube_batch(c.detail);
        glTranslatef(0.5f, 0.5f, 0.0f);
        draw_cube(EDGE);
        end_cube_batch();
        const int red = read_frame().at(0.5, 0.5).r;
        EXPECT_GE(red, c.low);
        EXPECT_LE(red, c.high);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
    }
    glEnable(GL_LIGHTING);
    glDeleteTextures(1, &texture);
}

TEST_F(CubeFastPathTest, CubesOutsideTheViewAreLeftOutAndNothingElseIs) {
    select_draw_path(DrawPath::GAME);
    reset_cube_batch_counts();
    begin_cube_batch();
    glLoadIdentity();
    glTranslatef(5.0f, 0.5f, 0.0f);   // far right of the unit square
    draw_cube(0.1f);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    draw_cube(0.1f);
    end_cube_batch();
    const CubeBatchCounts counts = cube_batch_counts();
    EXPECT_EQ(counts.cubes, 2u);
    EXPECT_EQ(counts.culled, 1u);
    // Facing the viewer square on, only the front face is left (the sides are edge-on and kept).
    EXPECT_GE(counts.faces, 1u);
    EXPECT_LE(counts.faces, 5u);
}

}  // namespace
