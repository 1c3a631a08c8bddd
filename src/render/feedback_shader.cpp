// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/feedback_shader.cpp: the screen feedback's grid as one window quad and a GLSL 1.20
// fragment shader (see feedback_shader.h).
#define GL_GLEXT_PROTOTYPES 1
#include "render/feedback_shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "gfx/draw_buffers.h"
#include "gfx/vertex_recorder.h"

float feedback_corners[FEEDBACK_ROWS][FEEDBACK_TABLE_WIDTH][4];

namespace {

// Only a fragment shader: the fixed vertex stage keeps transforming and lighting the quad's
// corners, so the colour it hands over is the one the grid's vertices get. Texture coordinate 0
// carries the grid position (x, y in 0..1) of the pixel.
//
// The row is decided as the rasteriser decides which of two rows' slivers covers a pixel: it
// snaps vertices to 1/256 of a pixel and gives a pixel centre that lies exactly on the line
// between two rows to the upper one. About one grid line a picture falls on a pixel centre that
// way, and as the rows' texture coordinates do not meet there (tears, the ripple's rows), a whole
// pixel row would otherwise show the neighbouring row's piece of the picture. Columns meet, so
// where a pixel next to a column line goes does not show.
//
// The grid's quads come from quad strips whose vertex 2k is the lower left and 2k + 3 the upper
// right of quad k; the rasteriser cuts each along that diagonal, so above it the texture
// coordinates are the plane through the lower left, upper left and upper right corners, below it
// the plane through lower left, lower right and upper right.
const char* const FRAGMENT_SOURCE = R"(#version 120
uniform sampler2D picture;
uniform sampler2D corners;
uniform vec2 row_line;
uniform vec2 cell_shift;
float line_y(float j) {
    return floor((row_line.x * j + row_line.y) * 256.0 + 0.5) / 256.0;
}
void main() {
    vec2 grid = gl_TexCoord[0].xy * vec2(10.0, 256.0);
    vec2 whole = floor(grid);
    if (gl_FragCoord.y < line_y(whole.y)) whole.y -= 1.0;
    else if (gl_FragCoord.y >= line_y(whole.y + 1.0)) whole.y += 1.0;
    vec2 f = grid - whole;
    vec2 cell = clamp(whole + cell_shift, vec2(0.0), vec2(9.0, 255.0));
    float row = (cell.y + 0.5) / 256.0;
    vec4 left = texture2D(corners, vec2((cell.x + 0.5) / 16.0, row));
    vec4 right = texture2D(corners, vec2((cell.x + 1.5) / 16.0, row));
    vec2 st = f.y >= f.x ? left.xy + f.x * (right.zw - left.zw) + f.y * (left.zw - left.xy)
                         : left.xy + f.x * (right.xy - left.xy) + f.y * (right.zw - right.xy);
    gl_FragColor = texture2D(picture, st) * gl_Color;
}
)";

enum class State { UNTRIED, READY, FAILED };
State state = State::UNTRIED;
GLuint program = 0;
GLuint corner_texture = 0;
GLint cell_shift_location = -1;
GLint row_line_location = -1;
float cell_shift[2] = {0.0f, 0.0f};
bool allowed = true;

VertexRecorder recorder;

// "major.minor..." at the start of a version string, as major * 100 + minor; 0 when unreadable.
int version_of(GLenum which) {
    const char* text = reinterpret_cast<const char*>(glGetString(which));
    int major = 0, minor = 0;
    if (text == nullptr || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
    return major * 100 + minor;
}

bool fail(const char* why, const char* log) {
    std::fprintf(stderr, "kolvane3000: the screen feedback draws its grid (%s)%s%s\n", why,
                 log != nullptr && log[0] != '\0' ? ": " : "", log != nullptr ? log : "");
    state = State::FAILED;
    return false;
}

bool build() {
    if (version_of(GL_VERSION) < 200) return fail("OpenGL 2.0 is missing", nullptr);
    if (version_of(GL_SHADING_LANGUAGE_VERSION) < 120) return fail("GLSL 1.20 is missing", nullptr);
    if (!has_gl_extension("GL_ARB_texture_float")) return fail("float textures are missing", nullptr);

    char log[512] = "";
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &FRAGMENT_SOURCE, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        return fail("its shader did not compile", log);
    }
    program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);   // goes when the program goes
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        program = 0;
        return fail("its shader did not link", log);
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glUniform1i(glGetUniformLocation(program, "corners"), 1);
    cell_shift_location = glGetUniformLocation(program, "cell_shift");
    row_line_location = glGetUniformLocation(program, "row_line");
    glUniform2f(cell_shift_location, cell_shift[0], cell_shift[1]);
    glUseProgram(0);

    // Read texel by texel: nearest, never repeated, one level.
    GLint kept_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &kept_texture);
    glGenTextures(1, &corner_texture);
    glBindTexture(GL_TEXTURE_2D, corner_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, FEEDBACK_TABLE_WIDTH, FEEDBACK_ROWS, 0, GL_RGBA, GL_FLOAT,
                 feedback_corners);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(kept_texture));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &corner_texture);
        corner_texture = 0;
        glDeleteProgram(program);
        program = 0;
        return fail("its float texture was refused", nullptr);
    }
    state = State::READY;
    return true;
}

}  // namespace

bool feedback_shader_ready() {
    if (state == State::UNTRIED) {
        while (glGetError() != GL_NO_ERROR) {}   // an earlier error must not be taken for ours
        build();
    }
    return allowed && state == State::READY;
}

void set_feedback_shader_allowed(bool allow) { allowed = allow; }

void draw_feedback_quad(float last_s, float last_t) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, corner_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FEEDBACK_TABLE_WIDTH, FEEDBACK_ROWS, GL_RGBA, GL_FLOAT, feedback_corners);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(program);
    float model_view[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, model_view);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double bottom[2], top[2];
    window_point(0.5, 0.0, model_view, projection, viewport, bottom);
    window_point(0.5, 1.0, model_view, projection, viewport, top);
    glUniform2f(row_line_location, static_cast<float>((top[1] - bottom[1]) / FEEDBACK_ROWS), static_cast<float>(bottom[1]));
    recorder.begin(GL_QUADS, 4);
    recorder.tex(0.0f, 0.0f); recorder.vertex(0.0f, 0.0f);
    recorder.tex(1.0f, 0.0f); recorder.vertex(1.0f, 0.0f);
    recorder.tex(1.0f, 1.0f); recorder.vertex(1.0f, 1.0f);
    recorder.tex(0.0f, 1.0f); recorder.vertex(0.0f, 1.0f);
    recorder.tex(last_s, last_t);
    recorder.end();
    glUseProgram(0);
}

void set_feedback_cell_shift(int32_t columns, int32_t rows) {
    cell_shift[0] = static_cast<float>(columns);
    cell_shift[1] = static_cast<float>(rows);
    if (state != State::READY) return;
    glUseProgram(program);
    glUniform2f(cell_shift_location, cell_shift[0], cell_shift[1]);
    glUseProgram(0);
}
