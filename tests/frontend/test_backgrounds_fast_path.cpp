// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_backgrounds_fast_path.cpp: the menu and score-table backgrounds look the
// same whether their cubes go out batched or one by one in immediate mode, and the pictures and
// patterns whose filters the menu's game path changes get their own filters back afterwards.
#include <algorithm>
#include <cstdlib>

#include "literal/literal_backend.h"
#include "frontend/backgrounds.h"
#include "frontend/score_rain.h"
#include "frontend_fixture.h"

using namespace fetest;

namespace {

class BackgroundsFastPath : public FrontendTest {
protected:
    void TearDown() override {
        select_draw_path(DrawPath::GAME);
        FrontendTest::TearDown();
    }
    template <typename Draw>
    Frame draw_on(DrawPath path, Draw draw) {
        select_draw_path(path);
        reset_cube_batch_counts();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        return read_frame();
    }
};

// Pixels whose channels differ by more than 2 (rounding of lit colours in the last bit aside).
int pixels_off(const Frame& a, const Frame& b) {
    int off = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a.rgb[i + k] - b.rgb[i + k]));
        if (worst > 2) ++off;
    }
    return off;
}

TEST_F(BackgroundsFastPath, ScoreTableBackgroundLooksTheSameOnBothPaths) {
    // A rain spread over the view, each piece tumbling on its own timer.
    int n = 0;
    for (RainPiece& piece : piece_rain) {
        piece = RainPiece{};
        piece.x = -1.2f + 0.15f * static_cast<float>(n % 16);
        piece.y = -0.9f + 0.12f * static_cast<float>(n / 16);
        piece.z = 0.3f * static_cast<float>(n % 5);
        piece.timer = 500 + 97 * n;
        piece.type = n % 7;
        std::memcpy(piece.shape, PIECE_SHAPES[n % 7], sizeof piece.shape);
        ++n;
    }
    set_clock(7777);
    const Frame literal = draw_on(DrawPath::LITERAL, [] { draw_scores_background(); });
    const Frame batched = draw_on(DrawPath::GAME, [] { draw_scores_background(); });
    EXPECT_GT(cube_batch_counts().cubes, 100u);   // the rain really went out in batches
    EXPECT_LE(pixels_off(literal, batched) * 1000, WINDOW_SIZE * WINDOW_SIZE);
}

// How the menu's pictures compare between the paths: test_paths_agree.cpp.
TEST_F(BackgroundsFastPath, MenuBackgroundKeepsTheFilters) {
    // The sprite pictures, the tile patterns (both phases) and the title.
    std::vector<GLuint> textures = {static_cast<GLuint>(intro_images[0].texture),
                                    static_cast<GLuint>(intro_images[1].texture),
                                    static_cast<GLuint>(title_image.texture)};
    for (int slot = 0; slot < 5; ++slot) textures.push_back(procedural_textures[slot]);
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    for (uint32_t clock : {9000u, 3000u}) {   // both tile phases
        set_clock(clock);
        draw_on(DrawPath::GAME, [] { draw_menu_background(); });
    }
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, GL_NEAREST) << "texture " << t;
    }
}

}  // namespace
