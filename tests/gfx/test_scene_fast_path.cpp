// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_scene_fast_path.cpp: on the fast path the scene lets the stretched level
// picture skip mipmap filtering only while every fragment of it is magnified, and that gives
// the same pixels as the mipmapped filter.
#include "literal/literal_backend.h"
#include "test_scene_fixture.h"

#include "gfx/meshes.h"
#include "gfx/textures.h"

namespace {

class SceneFastPath : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        saved_picture_ = level_image;
        // A picture of sharp random texels, so any other filtering would show.
        const uint32_t w = 60, h = 44;
        uint8_t* pixels = new uint8_t[w * h * 3];
        uint32_t seed = 7;
        for (uint32_t i = 0; i < w * h * 3; ++i) {
            seed = seed * 1103515245u + 12345u;
            pixels[i] = static_cast<uint8_t>(seed >> 24);
        }
        level_image = make_picture_texture(pixels, w, h, 0, 0);
    }
    void TearDown() override {
        const GLuint name = static_cast<GLuint>(level_image.texture);
        glDeleteTextures(1, &name);
        level_image = saved_picture_;
        select_draw_path(DrawPath::GAME);
        SceneTest::TearDown();
    }
    static GLint picture_filter() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }
    // The picture over the whole window as the game display stretches it, read with `detail`;
    // `inside` is the minification filter while it is drawn.
    static Picture stretched_picture(TextureDetail detail, GLint* inside) {
        prepare_frame();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
        const TextureDetailScope scope(detail);
        *inside = picture_filter();
        const float s = static_cast<float>(level_image.width) / static_cast<float>(level_image.tex_width);
        const float t = static_cast<float>(level_image.height) / static_cast<float>(level_image.tex_height);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, t); glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 0.0f); glVertex2f(0.0f, 1.0f);
        glTexCoord2f(s, 0.0f); glVertex2f(1.0f, 1.0f);
        glTexCoord2f(s, t); glVertex2f(1.0f, 0.0f);
        glEnd();
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        return read_back_buffer();
    }

private:
    ImageTexture saved_picture_{};
};

// A magnified picture may be read without weighing mipmap levels: the game's back-end takes the
// offer, the literal one does not, the picture is the same and the texture keeps its own filter.
TEST_F(SceneFastPath, AMagnifiedPictureLooksTheSameWithThePlainFilter) {
    GLint inside = 0;
    select_draw_path(DrawPath::LITERAL);
    const Picture mipmapped = stretched_picture(DETAIL_MAGNIFIED, &inside);
    EXPECT_EQ(inside, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(picture_filter(), GL_LINEAR_MIPMAP_LINEAR);

    select_draw_path(DrawPath::GAME);
    const Picture plain = stretched_picture(DETAIL_MAGNIFIED, &inside);
    EXPECT_EQ(inside, GL_LINEAR);
    EXPECT_EQ(picture_filter(), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_TRUE(mipmapped.rgb == plain.rgb);
}

// Drawing the level picture leaves its own filter in place on either back-end, magnified or
// minified.
TEST_F(SceneFastPath, TheLevelPictureKeepsItsFilterAsMade) {
    for (DrawPath path : {DrawPath::LITERAL, DrawPath::GAME}) {
        select_draw_path(path);
        for (GLsizei side : {glutGet(GLUT_WINDOW_WIDTH), 40}) {
            prepare_frame();
            glViewport(0, 0, side, side);   // 40: smaller than the 60 x 44 picture, minified
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
            glLoadIdentity();
            glTranslatef(0.5f, 0.5f, 0.0f);
            draw_level_picture();
            EXPECT_EQ(picture_filter(), GL_LINEAR_MIPMAP_LINEAR);
        }
    }
}

}  // namespace
