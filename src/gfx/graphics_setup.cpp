// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/graphics_setup.cpp: the OpenGL state the whole program starts from, the order in
// which start-up makes every texture, and the flat frame of the texts and whole-window layers.
#include "gfx/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstring>

#include "base/platform.h"
#include "base/screen_state.h"
#include "gfx/draw_buffers.h"

namespace {

void set_fixed_state() {
    glClearColor(0.05f, 0.05f, 0.06666f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

void setup_graphics() {
    const GLubyte* vendor = glGetString(GL_VENDOR);
    if (vendor != nullptr && std::strstr(reinterpret_cast<const char*>(vendor), "Microsoft Corporation"))
        show_warning_box("glQORB", "Mode not 3d-accelerated by gfxcard");
    set_fixed_state();
    create_draw_buffers();
    make_procedural_textures();
    create_screen_copy_texture();
    load_start_up_pictures();
    restart_screen_clock();
    level_image_count = count_level_images();
    if (level_image_count == 0) fatal_error("Could not open lvl00.jpg");
}

void orthographic_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 0.999, 0.0, 0.999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

