// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_scene.cpp: the background scene on real OpenGL: the scene texture by clock,
// the comment ticker, the generator draws of the equaliser, the spectrum peaks and edges, the
// wire grid of the late levels, the track texts and repeatable pictures.
#include "test_scene_fixture.h"

#include <cmath>

namespace {

TEST(SceneTexture, ChangesEveryTwentyFiveSecondsOfScreenTime) {
    struct Case { float t; int32_t slot; };
    const Case cases[] = {{0.0f, 2},      {24999.0f, 2}, {25000.0f, 3}, {49999.0f, 3},
                          {50000.0f, 5},  {74999.0f, 5}, {75000.0f, 7}, {99999.0f, 7},
                          {100000.0f, 2}, {125000.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(scene_texture_slot(c.t), c.slot);
    }
}

TEST_F(SceneTest, BindsTheScheduledTextureForTheLevelScene) {
    struct Case { uint32_t ms; int32_t slot; };
    for (const Case& c : {Case{24999, 2}, Case{25000, 3}, Case{100000, 2}, Case{80000, 7}}) {
        SCOPED_TRACE(c.ms);
        set_clock(c.ms);
        prepare_frame();
        draw_scene();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);   // the edges and texts bind nothing
        EXPECT_EQ(static_cast<uint32_t>(bound), procedural_textures[c.slot]);
    }
}

std::string window_at(const char* comment, int32_t length, uint32_t step) {
    char window[TICKER_WINDOW + 1];
    std::memset(window, '#', sizeof window);
    ticker_window(comment, length, step * 512u, window);
    return window;
}

TEST(CommentTicker, FiveLettersInAnEightBitFrameCycleEveryTwentyFourSteps) {
    // L = 10: 16 blanks, "HELLO", 2 blanks; the start runs 0..23.
    const std::string full = std::string(16, ' ') + "HELLO  ";
    for (uint32_t step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(window_at("HELLO", 10, step), full.substr(step, 16));
        EXPECT_EQ(window_at("HELLO", 10, step + 24), window_at("HELLO", 10, step));
    }
    EXPECT_EQ(window_at("HELLO", 10, 16), "HELLO  ");
    EXPECT_EQ(window_at("HELLO", 10, 23), "");
    // Within a step the window stands still; the text slides by the draw position instead.
    char a[TICKER_WINDOW + 1], b[TICKER_WINDOW + 1];
    ticker_window("HELLO", 10, 3 * 512, a);
    ticker_window("HELLO", 10, 3 * 512 + 511, b);
    EXPECT_STREQ(a, b);
}

TEST(CommentTicker, WindowStaysInsideTheStringWhateverTheFrameLengthSays) {
    // Frame lengths that claim far more (or less) than the text holds; the window must always
    // be a piece of the ticker string, never bytes after it (the sanitizer run checks reads).
    struct Case { const char* comment; int32_t length; };
    const std::string long_comment(400, 'x');
    const Case cases[] = {{"ab", 1000},  {"ab", 0},      {"", 0},     {"", 5000},
                          {"", -14},     {"", -100},     {"abc", -20}, {long_comment.c_str(), 900},
                          {"ab", 2147483647}};
    for (const Case& c : cases) {
        const std::string ticker = std::string(16, ' ') +
                                   std::string(c.comment).substr(0, TRACK_TAG_TEXT_SIZE - 1) + "  ";
        for (uint32_t step = 0; step < 1200; ++step) {
            const std::string w = window_at(c.comment, c.length, step);
            ASSERT_LE(w.size(), 16u) << c.length << " " << step;
            ASSERT_NE(ticker.find(w), std::string::npos) << c.length << " " << step;
        }
        // The largest clock value.
        const std::string w = window_at(c.comment, c.length, 0xFFFFFFFFu / 512u);
        EXPECT_LE(w.size(), 16u);
    }
}

TEST_F(SceneTest, DrawsExactlyTheEqualisersThousandTwentyFourGeneratorValues) {
    for (uint32_t lvl : {1u, 12u, 35u}) {
        SCOPED_TRACE(lvl);
        level = lvl;
        random_state = 777;
        uint32_t expected = 777;
        for (int i = 0; i < 1024; ++i) {
            random_state = expected;
            next_random();
            expected = random_state;
        }
        random_state = 777;
        prepare_frame();
        draw_scene();
        EXPECT_EQ(random_state, expected);
    }
}

TEST_F(SceneTest, PeaksFollowTheSpectrumAndDecayFivePercentPerFrame) {
    struct Case { float peak; float spectrum; float expect; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},       // silence stays silent
        {1.0f, 0.0f, 0.95f},      // decays towards 0
        {0.5f, 0.8f, 0.8f},       // a louder bin replaces the peak
        {1.0f, 0.95f, 0.95f},     // equal to the decayed peak: either way the same
        {1.0f, 0.9f, 0.95f},      // quieter than the decayed peak: decays
    };
    level = 5;   // a light scene: large peaks blow the fractal's cubes up to fill the screen
    for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) {
        const Case& c = cases[i % 5];
        spectrum_peaks[i] = c.peak;
        test_spectrum[i] = c.spectrum;
    }
    prepare_frame();
    draw_scene();
    for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) {
        ASSERT_FLOAT_EQ(spectrum_peaks[i], cases[i % 5].expect) << i;
    }
    // Silence from here on: ten more frames take 0.95^10 off every peak.
    std::memset(test_spectrum, 0, sizeof test_spectrum);
    for (int frame = 0; frame < 10; ++frame) {
        prepare_frame();
        draw_scene();
    }
    EXPECT_NEAR(spectrum_peaks[1], 0.95 * std::pow(0.95, 10), 1e-5);
    EXPECT_NEAR(spectrum_peaks[2], 0.8 * std::pow(0.95, 10), 1e-5);
}

TEST_F(SceneTest, NoSpectrumAtAllCountsAsSilence) {
    spectrum_source = []() -> const float* { return nullptr; };
    spectrum_peaks[7] = 1.0f;
    prepare_frame();
    draw_scene();
    EXPECT_FLOAT_EQ(spectrum_peaks[7], 0.95f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A pixel of the edge bars: red = green = 0.1, blue the ripple between 0.1 and 0.3.
bool bar_coloured(const uint8_t* p) {
    return p[0] >= 25 && p[0] <= 27 && p[1] == p[0] && p[2] >= 24 && p[2] <= 78;
}

TEST_F(SceneTest, EdgeBarsGrowInwardsWithTheSpectrum) {
    level = 1;
    const Picture silent = draw_fresh_scene();
    for (float& s : test_spectrum) s = 0.25f;   // bars 0.25 deep on either side
    std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
    random_state = 1;
    const Picture loud = draw_fresh_scene();
    save_picture(loud, "scene_edges_loud");
    int loud_bars = 0, silent_bars = 0, samples = 0;
    // Away from the equaliser rows (around heights 0.5, 0.65 and 0.8) and the texts.
    for (double y : {0.2, 0.3, 0.4, 0.9}) {
        for (double x : {0.02, 0.1, 0.2, 0.8, 0.9, 0.98}) {
            ++samples;
            loud_bars += bar_coloured(loud.at(x, y));
            silent_bars += bar_coloured(silent.at(x, y));
        }
    }
    EXPECT_EQ(loud_bars, samples);
    EXPECT_EQ(silent_bars, 0);
    // The middle stays clear of bars 0.25 deep.
    for (double y : {0.2, 0.3, 0.4, 0.9}) EXPECT_FALSE(bar_coloured(loud.at(0.5, y))) << y;
    // A peak of 0.25 puts its dots at 3 x 0.25 from either edge.
    for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) ASSERT_FLOAT_EQ(spectrum_peaks[i], 0.25f);
}

// Only the unlit wire grid has more green than red; every lit element here is grey-textured
// with r = g (or redder, in the tunnel).
int count_grid_pixels(const Picture& p) {
    int n = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) n += p.rgb[i + 1] > p.rgb[i] + 4;
    return n;
}

TEST_F(SceneTest, WireGridFromLevelThirtyFiveOnly) {
    struct Case { uint32_t level; bool grid; };
    const Case cases[] = {{1, false}, {20, false}, {34, false}, {35, true}, {36, true},
                          {80, true}, {LEVEL_MARKER_80, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        level = c.level;
        random_state = 1;
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        const Picture p = draw_fresh_scene();
        if (c.grid) {
            EXPECT_GT(count_grid_pixels(p), 500);
        } else {
            EXPECT_EQ(count_grid_pixels(p), 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Sum of the blue channel over the ticker's and the title's band.
long text_band_blue(const Picture& p) {
    long sum = 0;
    for (int y = static_cast<int>(0.005 * p.height); y < static_cast<int>(0.14 * p.height); ++y) {
        for (int x = static_cast<int>(0.2 * p.width); x < static_cast<int>(0.8 * p.width); ++x) {
            sum += p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + 2];
        }
    }
    return sum;
}

TEST_F(SceneTest, TrackTextsAppearAndBrightenWhilePaused) {
    level = 5;
    set_clock(16 * 512);   // the comment has scrolled into view
    const long without = text_band_blue(draw_fresh_scene());
    test_tags.has_title = test_tags.has_artist = test_tags.has_comment = true;
    test_tags.title = "GLASS BELLS OVER THE LATTICE";
    test_tags.artist = "THE HUMMING ENSEMBLE";
    test_tags.comment = "KOLVANE";
    test_tags.comment_length = 12;
    random_state = 1;
    std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
    const Picture playing = draw_fresh_scene();
    save_picture(playing, "scene_track_texts");
    screen_state = SCREEN_PAUSED;
    random_state = 1;
    std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
    const long paused = text_band_blue(draw_fresh_scene());
    EXPECT_GT(text_band_blue(playing), without);
    EXPECT_GT(paused, text_band_blue(playing));
    // The state the game display expects back.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneTest, LeavesTheStateTheNextStagesExpect) {
    // With and without the wire grid (which turns lighting off, culls and draws lines).
    for (uint32_t lvl : {1u, 35u}) {
        SCOPED_TRACE(lvl);
        level = lvl;
        prepare_frame();
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        draw_scene();
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        GLint modes[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_EQ(modes[1], GL_FILL);
        GLint matrix_mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
        EXPECT_EQ(matrix_mode, GL_MODELVIEW);
        GLboolean depth_writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
        EXPECT_TRUE(depth_writes);
        float ambient[4];
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        EXPECT_EQ(ambient[0], 0.0f);   // the tunnel's red glow does not leak
        if (lvl == 1) {   // the grid sets the colour itself; otherwise it is left alone
            float colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[0], 0.25f);
            EXPECT_FLOAT_EQ(colour[2], 0.75f);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneTest, ShortEmptyAndMissingCommentsDrawSafely) {
    // Runs the ticker through many steps with comments whose frame length disagrees with the
    // text; the sanitizer run catches any read outside the string.
    struct Case { bool present; const char* comment; int32_t length; };
    const Case cases[] = {{true, "A", 4000}, {true, "", 0}, {true, "", 600}, {false, "", 0}};
    level = 5;
    for (const Case& c : cases) {
        test_tags.has_comment = c.present;
        test_tags.comment = c.comment;
        test_tags.comment_length = c.length;
        for (uint32_t step = 0; step < 8; ++step) {
            set_clock(step * 512 * 97 + 100);
            prepare_frame();
            draw_scene();
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneTest, SameInputsGiveTheSamePicture) {
    for (float& s : test_spectrum) s = 0.1f;
    test_tags.has_comment = test_tags.has_title = true;
    test_tags.comment = "REPEAT";
    test_tags.comment_length = 11;
    test_tags.title = "SAME";
    for (uint32_t lvl : {1u, 7u, 12u, 17u, 22u, 27u, 32u, 40u}) {
        SCOPED_TRACE(lvl);
        level = lvl;
        set_clock(31337);
        random_state = 99;
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        const Picture first = draw_fresh_scene();
        random_state = 99;
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        const Picture second = draw_fresh_scene();
        EXPECT_TRUE(first.rgb == second.rgb);
        // A different generator state changes the dither and so the picture.
        random_state = 100;
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        EXPECT_FALSE(draw_fresh_scene().rgb == first.rgb);
    }
}

}  // namespace
