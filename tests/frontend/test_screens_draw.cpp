// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_screens_draw.cpp: the menu and score-table screens drawn with real OpenGL
// under Xvfb: the same inputs give the same picture, and the texts land where the layout puts
// them (the difference between a whole screen and its bare background lies in the text boxes,
// and every box holds some of it). Screenshots go to the test-output directory.
#include "frontend_fixture.h"

#include "frontend/backgrounds.h"
#include "frontend/score_screen.h"
#include "gfx/picture_layers.h"

namespace {

using fetest::Frame;
using fetest::FrontendTest;
using fetest::fake_now;
using fetest::read_frame;
using fetest::save_screenshot;
using ScreensDraw = FrontendTest;
constexpr float MENU_PITCH = 0.0075f;

struct Box {
    float x0, y0, x1, y1;   // unit square of the screens' orthographic view
};

// The cells of a text of n characters drawn at (x, y) with pitch p, with room for the spin of
// the cubes and, on the selected line, the wave.
Box text_box(float x, float y, size_t n, float p, bool wave) {
    const float lift = wave ? 0.021f : 0.0f;
    return Box{x - p, y - p - lift, x + p * 7.0f * static_cast<float>(n), y + 7.0f * p + lift};
}

struct Placement {
    int outside = 0;           // changed pixels in no box
    std::vector<int> inside;   // changed pixels per box
};

Placement compare(const Frame& with_text, const Frame& bare, const std::vector<Box>& boxes) {
    Placement result;
    result.inside.assign(boxes.size(), 0);
    for (int y = 0; y < with_text.height; ++y) {
        for (int x = 0; x < with_text.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * with_text.width + x) * 3;
            if (std::memcmp(&with_text.rgb[i], &bare.rgb[i], 3) == 0) continue;
            const float ux = (static_cast<float>(x) + 0.5f) / static_cast<float>(with_text.width) * 0.999f;
            const float uy = (static_cast<float>(y) + 0.5f) / static_cast<float>(with_text.height) * 0.999f;
            bool in_any = false;
            for (size_t b = 0; b < boxes.size(); ++b) {
                if (ux >= boxes[b].x0 && ux <= boxes[b].x1 && uy >= boxes[b].y0 && uy <= boxes[b].y1) {
                    ++result.inside[b];
                    in_any = true;
                }
            }
            if (!in_any) ++result.outside;
        }
    }
    return result;
}

Frame draw_menu_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_menu_screen();
    return read_frame();
}

Frame draw_menu_bare() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_menu_background();
    return read_frame();
}

void expect_placement(const Placement& p, const char* page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(p.outside, 0);
    for (size_t b = 0; b < p.inside.size(); ++b) EXPECT_GT(p.inside[b], 20) << "box " << b;
}

TEST_F(ScreensDraw, MenuPagesPutTheirItemsInPlace) {
    struct Page { int32_t item; const char* name; std::vector<Box> boxes; };
    const float p = MENU_PITCH;
    const std::vector<Page> pages = {
        {1, "menu-main",
         {text_box(0.25f, 0.425f, 10, p, false), text_box(0.276f, 0.325f, 8, p, true),
          text_box(0.25f, 0.225f, 10, p, false), text_box(0.25f, 0.125f, 7, p, false)}},
        {7, "menu-options",
         {text_box(0.065f, 0.525f, 15, p, false), text_box(0.039f, 0.425f, 16, p, false),
          text_box(0.065f, 0.325f, 15, p, false), text_box(0.065f, 0.225f, 15, p, true),
          text_box(0.065f, 0.125f, 17, p, false), text_box(0.091f, 0.025f, 10, p, false),
          text_box(0.039f, 0.625f, 17, p, false)}},   // the reduced-flash row
        {12, "menu-keys",
         {text_box(0.065f, 0.725f, 17, p, false), text_box(0.065f, 0.625f, 17, p, false),
          text_box(0.065f, 0.525f, 17, p, false), text_box(0.065f, 0.425f, 17, p, true),
          text_box(0.065f, 0.325f, 17, p, false), text_box(0.065f, 0.225f, 17, p, false),
          text_box(0.065f, 0.125f, 17, p, false), text_box(0.091f, 0.025f, 10, p, false)}},
        {18, "menu-levels",
         {text_box(0.25f, 0.425f, 9, p, false), text_box(0.25f, 0.325f, 9, p, true),
          text_box(0.25f, 0.225f, 9, p, false), text_box(0.25f, 0.125f, 7, p, false)}},
        {24, "menu-music",
         {text_box(0.276f, 0.425f, 9, p, false), text_box(0.276f, 0.325f, 8, p, false),
          text_box(0.276f, 0.225f, 8, p, false), text_box(0.25f, 0.125f, 7, p, true)}},
    };
    set_clock(2300);
    const Frame bare = draw_menu_bare();
    for (const Page& page : pages) {
        menu_item = page.item;
        capturing_binding = page.item == 12;
        const Frame frame = draw_menu_frame();
        save_screenshot(frame, page.name);
        expect_placement(compare(frame, bare, page.boxes), page.name);
        EXPECT_EQ(draw_menu_frame(), frame) << page.name;   // same inputs, same picture
    }
}

// Locked lengths are drawn at 0.4 of their colour; the pulse of the selection follows the clock.
TEST_F(ScreensDraw, LockedLengthsLookDark) {
    set_clock(2300);
    menu_item = MENU_LEVELS + 3;
    levels_unlocked = 40;
    const Frame locked = draw_menu_frame();
    levels_unlocked = 80;
    const Frame open = draw_menu_frame();
    const Frame bare = draw_menu_bare();
    // Mean brightness of the pixels the text changed inside a box.
    auto text_light = [&](const Frame& f, const Box& b) {
        long sum = 0, count = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const float ux = (x + 0.5f) / f.width * 0.999f, uy = (y + 0.5f) / f.height * 0.999f;
                if (ux < b.x0 || ux > b.x1 || uy < b.y0 || uy > b.y1) continue;
                if (f.brightness(x, y) == bare.brightness(x, y)) continue;
                sum += f.brightness(x, y);
                ++count;
            }
        return count ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
    };
    const Box forty = text_box(0.25f, 0.425f, 9, MENU_PITCH, false);
    const Box sixty = text_box(0.25f, 0.325f, 9, MENU_PITCH, false);
    EXPECT_NEAR(text_light(locked, forty), text_light(open, forty), 1.0);
    EXPECT_GT(text_light(open, sixty), 50.0);
    EXPECT_LT(text_light(locked, sixty), 0.6 * text_light(open, sixty));
}

TEST_F(ScreensDraw, ScoreTableRowsAndHeadingsInPlace) {
    score = 60000000;                     // pending at row 3
    level = 12;
    std::memcpy(entry_name, "KV ", 4);
    name_cursor = 2;
    for (RainPiece& piece : piece_rain) {
        piece = RainPiece{};
        piece.x = 0.0f;
        piece.y = 0.0f;
        piece.z = 0.5f;
        piece.timer = 777;
        piece.type = 2;
        std::memcpy(piece.shape, PIECE_SHAPES[2], sizeof piece.shape);
    }
    set_clock(3700);                      // second half of a second: the cursor shows
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_scores_screen();
    const Frame frame = read_frame();
    save_screenshot(frame, "scores-name-entry");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_scores_background();
    draw_scores_tint();
    const Frame bare = read_frame();

    std::vector<Box> boxes = {text_box(0.125f, 0.9f, 11, 0.01f, false), text_box(0.245f, 0.775f, 5, 0.005f, false),
                              text_box(0.565f, 0.775f, 10, 0.005f, false)};
    for (int r = 0; r < 10; ++r)
        boxes.push_back(text_box(0.09f, 0.7f - 0.07f * static_cast<float>(r), 18, 0.007f, r == 3));
    expect_placement(compare(frame, bare, boxes), "scores");

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_scores_screen();
    EXPECT_EQ(read_frame(), frame);

    // The pieces show: the same scene without them differs around the middle of the view.
    for (RainPiece& piece : piece_rain) std::memset(piece.shape, 0, sizeof piece.shape);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_scores_background();
    draw_scores_tint();
    const Frame no_pieces = read_frame();
    int changed = 0;
    for (size_t i = 0; i < bare.rgb.size(); ++i) changed += bare.rgb[i] != no_pieces.rgb[i];
    EXPECT_GT(changed, 100);
}

// The corridor's bars step back by one spacing when the second wraps: the pictures just before
// and just after the wrap are nearly alike, whereas half a second away they differ more.
TEST_F(ScreensDraw, CorridorRepeatsEverySecond) {
    for (RainPiece& piece : piece_rain) std::memset(piece.shape, 0, sizeof piece.shape);
    auto corridor = [](uint32_t t) {
        set_clock(t);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scores_background();
        return read_frame();
    };
    auto distance = [](const Frame& a, const Frame& b) {
        long d = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i) d += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        return d;
    };
    // The veil and the sway change with time too; compare against a far time at the same sway.
    const Frame before = corridor(20999);
    const Frame after = corridor(21000);
    const Frame half = corridor(20500);
    EXPECT_LT(distance(before, after) * 3, distance(before, half));
}

// At 8192 ms into the cycle every tile layer takes the next pattern texture at once, so the
// picture jumps there far more than between two ordinary neighbouring milliseconds.
TEST_F(ScreensDraw, TilesChangeTextureAtThePhaseChange) {
    auto background = [](uint32_t t) {
        set_clock(t);
        return draw_menu_bare();
    };
    auto distance = [](const Frame& a, const Frame& b) {
        long d = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i) d += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        return d;
    };
    // The veil's speckle moves with every millisecond too: compare two steps of 1 ms each.
    const Frame a = background(8190), b = background(8191), c = background(8192);
    save_screenshot(b, "menu-background-phase0");
    save_screenshot(c, "menu-background-phase1");
    EXPECT_GT(distance(b, c), 5 * distance(a, b));
    EXPECT_EQ(menu_phase(8191), 0);
    EXPECT_EQ(menu_phase(8192), 1);
}

// The benchmark times each layer of the menu and the score table by leaving the others out:
// every layer must be one the switch really removes, and with none left the screen stays black.
TEST_F(ScreensDraw, EveryLayerCanBeLeftOut) {
    const struct {
        const char* name;
        void (*draw)();
        std::vector<PictureLayer> layers;
    } screens[] = {
        {"menu", draw_menu_screen, {LAYER_TILES, LAYER_SPRITES, LAYER_TITLE, LAYER_VEIL, LAYER_TEXTS}},
        {"score table", draw_scores_screen,
         {LAYER_CORRIDOR, LAYER_RAIN, LAYER_VEIL, LAYER_PANEL, LAYER_TEXTS, LAYER_TINT}},
    };
    auto picture = [](void (*draw)(), uint32_t layers) {
        drawn_picture_layers = layers;
        set_clock(5300);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        drawn_picture_layers = ALL_PICTURE_LAYERS;
        return read_frame();
    };
    for (int n = 0; n < PIECE_RAIN_COUNT; ++n) {   // a rain in view
        RainPiece& piece = piece_rain[n];
        piece = RainPiece{};
        piece.x = -1.2f + 0.15f * static_cast<float>(n % 16);
        piece.y = -0.9f + 0.12f * static_cast<float>(n / 16);
        piece.timer = 500 + 97 * n;
        std::memcpy(piece.shape, PIECE_SHAPES[n % 7], sizeof piece.shape);
    }
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const Frame all = picture(screen.draw, ALL_PICTURE_LAYERS);
        for (PictureLayer layer : screen.layers)
            EXPECT_TRUE(picture(screen.draw, ALL_PICTURE_LAYERS & ~layer).rgb != all.rgb) << "layer " << layer;
        const Frame none = picture(screen.draw, 0);
        EXPECT_TRUE(std::all_of(none.rgb.begin(), none.rgb.end(), [](uint8_t v) { return v == 0; }));
    }
}

// The display callbacks advance the clock and draw their screen without an OpenGL error.
TEST_F(ScreensDraw, DisplayCallbacksRunCleanly) {
    while (glGetError() != GL_NO_ERROR) {
    }
    set_clock(100);
    fake_now() = 150;
    menu_display();
    EXPECT_EQ(screen_time, 150u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    screen_state = SCREEN_SCORES;
    set_clock(100);
    fake_now() = 160;
    scores_display();
    EXPECT_EQ(screen_time, 160u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
