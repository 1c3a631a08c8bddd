// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/menu.cpp: the menu screen: its item table and pages, the option values, the
// resolution and full-screen switches, starting a game and quitting.
#include "frontend/menu.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "frontend/backgrounds.h"
#include "frontend/flash_notice.h"
#include "frontend/frontend_local.h"
#include "frontend/key_config.h"
#include "base/flash_settings.h"
#include "base/settings.h"
#include "game/game.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "gfx/text.h"
#include "gfx/textures.h"
#include "base/display_modes.h"
#include "base/key_repeat.h"
#include "base/screen_state.h"

// Runs the menu as one numbered list of items cut into pages, where menu_item gives both the
// selected row and the page on show. Keyboard, special-key and joystick callbacks end in menu_key
// and menu_special_key, which move the selection, change an option, start a game or leave the
// screen. While capturing_binding is set, those two hand their input to the key page instead.
// Option values are built from the settings at each draw, so a change shows in the next frame. The
// display callback updates the clock first, then runs the input polls, then draws.
int32_t menu_item = 0;
// Index into display_modes. Browsing changes this number alone; the mode itself changes when Enter
// applies it or full screen is switched on.
uint32_t res_choice = 0;

namespace {

// Kept so that the total-volume row can tell whether the last test sound is still playing.
int32_t gltch05_channel = -1;   // the channel that last played gltch05 in the menu

struct MenuItem {
    const char* text;   // null: built from the settings (option values, key rows)
    float x;
    float y;
};

// The index is the item number, so the order must follow the MENU_ constants and each page must
// stay in one run. The last entry is the exception: it belongs to the options page but stands
// after the music page, so paging and the arrow keys treat it separately.
const MenuItem ITEMS[MENU_ITEM_COUNT] = {
    {"Start Game", 0.25f, 0.425f},        {" Options", 0.276f, 0.325f},
    {"Highscores", 0.25f, 0.225f},        {"   Quit", 0.25f, 0.125f},
    {nullptr, 0.065f, 0.525f},            {nullptr, 0.039f, 0.425f},
    {nullptr, 0.065f, 0.325f},            {nullptr, 0.065f, 0.225f},
    {"Joypad/Key Config", 0.065f, 0.125f}, {"      Back", 0.091f, 0.025f},
    {nullptr, 0.065f, 0.625f},            {nullptr, 0.065f, 0.525f},
    {nullptr, 0.065f, 0.425f},            {nullptr, 0.065f, 0.325f},
    {nullptr, 0.065f, 0.225f},            {nullptr, 0.065f, 0.125f},
    {"      Back", 0.091f, 0.025f},       {" 40 Level", 0.25f, 0.425f},
    {" 60 Level", 0.25f, 0.325f},         {" 80 Level", 0.25f, 0.225f},
    {"   Back", 0.25f, 0.125f},           {"All Music", 0.276f, 0.425f},
    {" Ambient", 0.276f, 0.325f},         {" Rythmic", 0.276f, 0.225f},
    {"   Back", 0.25f, 0.125f},            {nullptr, 0.039f, 0.625f},
};

// Indexed by item minus MENU_OPTIONS. The null is the full-screen row, whose label depends on the
// current state.
const char* const OPTION_LABELS[4] = {"  Res.", nullptr, "  Music Vol.", "  Total Vol."};

uint32_t digit_count(uint32_t n) {
    // Starts at one so that zero counts as one digit; 1920 takes three divisions and gives 4.
    uint32_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// The size "  Res." shows and applies; with no listed mode, the window's own size.
void chosen_resolution(uint32_t* width, uint32_t* height) {
    if (display_mode_count > 0) {
        // An index past the end of the list falls back to the first mode before it is used.
        if (res_choice >= static_cast<uint32_t>(display_mode_count)) res_choice = 0;
        *width = display_modes[res_choice].width;
        *height = display_modes[res_choice].height;
    } else {
        *width = static_cast<uint32_t>(settings.window_width);
        *height = static_cast<uint32_t>(settings.window_height);
    }
}

// The copy texture is sized from the settings; the reshape that stores the new mode's size
// comes only later, so store it now and the texture fits the mode it will copy from.
void take_mode_size(uint32_t width, uint32_t height) {
    settings.window_width = static_cast<int32_t>(width);
    settings.window_height = static_cast<int32_t>(height);
}

void apply_resolution() {
    uint32_t width = 0, height = 0;
    chosen_resolution(&width, &height);
    if (settings.fullscreen) {
        set_fullscreen_mode(static_cast<int32_t>(width), static_cast<int32_t>(height));
        glutFullScreen();
        // Must come before the texture is created, which takes its size from these settings.
        take_mode_size(width, height);
        create_screen_copy_texture();
    } else {
        // In a window this is just a request: the settings keep the old size until the reshape
        // arrives.
        glutReshapeWindow(static_cast<int>(width), static_cast<int>(height));
    }
}

void switch_fullscreen_on() {
    gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
    settings.fullscreen = 1;
    glutSetCursor(GLUT_CURSOR_NONE);
    glutFullScreen();
    if (display_mode_count > 0) {   // no listed mode: full screen at the desktop's own size
        uint32_t width = 0, height = 0;
        chosen_resolution(&width, &height);
        set_fullscreen_mode(static_cast<int32_t>(width), static_cast<int32_t>(height));
        take_mode_size(width, height);
    }
    create_screen_copy_texture();
}

// Back to the desktop's mode; the window keeps its size.
void switch_fullscreen_off() {
    gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
    settings.fullscreen = 0;
    glutSetCursor(GLUT_CURSOR_INHERIT);
    restore_display_mode();
    // If full screen took a listed mode, take_mode_size has put that mode's size in the settings,
    // and the window now gets it.
    glutReshapeWindow(settings.window_width, settings.window_height);
    glutPositionWindow(0, 0);
    create_screen_copy_texture();
}

void start_game(int32_t choice) {
    play_interface_sound(SAMPLE_GLTCH01);
    music_choice = choice;
    screen_state = SCREEN_PLAYING;
    new_game();
    // Puts the selection back on "Start Game" for the next visit to the menu.
    menu_item = 0;
    change_screen(SCREEN_PLAYING);
}

void choose_length(uint32_t length) {
    // A locked length gives the refusal sound and keeps the page: with 40 levels unlocked,
    // choosing 60 changes neither level_count nor menu_item.
    if (levels_unlocked < length) {
        play_interface_sound(SAMPLE_GLTCH02);
        return;
    }
    play_interface_sound(SAMPLE_GLTCH01);
    level_count = length;
    menu_item = MENU_MUSIC;
}

void go_to(int32_t item, NamedSample sound) {
    play_interface_sound(sound);
    menu_item = item;
}

void change_option(int32_t key) {
    // Any key other than left counts as right, so callers must pass just these two.
    const bool left = key == GLUT_KEY_LEFT;
    switch (menu_item) {
    case MENU_RESOLUTION:
        if (left && res_choice > 0) {
            --res_choice;
            gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
        } else if (!left && static_cast<int64_t>(res_choice) + 1 < display_mode_count) {
            ++res_choice;
            gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
        }
        break;
    case MENU_FULLSCREEN:
        // Left means Y and right means N, as the letters stand on the row; pressing towards the
        // current state does nothing.
        if (left && !settings.fullscreen) switch_fullscreen_on();
        if (!left && settings.fullscreen) switch_fullscreen_off();
        break;
    case MENU_MUSIC_VOLUME:
        // Each step is 1 in the range 0 to 255, finer than the percentage shown: 128 and 129 both
        // read 050.
        if (left && settings.music_volume > 0) --settings.music_volume;
        if (!left && settings.music_volume < 255) ++settings.music_volume;
        // Applied to the playing intro stream at once, so the player hears the new level while
        // adjusting it.
        sound_set_volume(intro_channel, static_cast<int32_t>(settings.music_volume));
        break;
    case MENU_REDUCED_FLASH:   // left is Y, right is N, as on the full-screen row
        if (set_reduced_flash(left)) gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
        break;
    case MENU_TOTAL_VOLUME:
        if (left && settings.sfx_volume > 0) --settings.sfx_volume;
        if (!left && settings.sfx_volume < 255) ++settings.sfx_volume;
        set_sample_master_volume(static_cast<int32_t>(settings.sfx_volume));
        // The sound lets the player judge the new volume. Waiting for the last one to end keeps a
        // held arrow from starting another at every step.
        if (!channel_playing(gltch05_channel)) gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
        break;
    default:
        break;
    }
}

// The greyed game lengths stay selectable; only their colour says they are locked.
bool item_locked(int32_t item) {
    return (item == MENU_LEVELS + 1 && levels_unlocked < 60) ||
           (item == MENU_LEVELS + 2 && levels_unlocked < 80);
}

void set_item_colour(int32_t item) {
    float r = PLAIN_R, g = PLAIN_G, b = PLAIN_B;
    if (item == menu_item) r = g = b = menu_pulse(screen_time_f);
    // Applied after the pulse, so a selected locked length still pulses, but between 0.1 and 0.4
    // instead of 0.25 and 1.
    if (item_locked(item)) {
        r *= 0.4f;
        g *= 0.4f;
        b *= 0.4f;
    }
    set_diffuse_colour(r, g, b, 1.0f);
}

void draw_item(int32_t item) {
    char text[32];
    menu_item_text(item, text, sizeof text);
    set_item_colour(item);
    draw_text(text, item == menu_item, false, ITEMS[item].x, ITEMS[item].y, MENU_PITCH, MENU_PITCH);
}

void draw_options_page() {
    set_diffuse_colour(PLAIN_R, PLAIN_G, PLAIN_B, 1.0f);
    // Labels go first in one plain colour; the values follow at the same positions in their own
    // colours. Their leading blanks leave the labels visible.
    for (int32_t item = MENU_RESOLUTION; item <= MENU_TOTAL_VOLUME; ++item) {
        const char* label = item == MENU_FULLSCREEN ? fullscreen_label_text(settings.fullscreen != 0)
                                                    : OPTION_LABELS[item - MENU_OPTIONS];
        draw_text(label, false, false, ITEMS[item].x, ITEMS[item].y, MENU_PITCH, MENU_PITCH);
    }
    draw_text(reduced_flash_label_text(flash_settings.reduced_flash), false, false, ITEMS[MENU_REDUCED_FLASH].x,
              ITEMS[MENU_REDUCED_FLASH].y, MENU_PITCH, MENU_PITCH);
    // This range also covers "Joypad/Key Config" and "      Back", which have fixed texts and
    // therefore no separate label.
    for (int32_t item = MENU_RESOLUTION; item <= MENU_OPTIONS + 5; ++item) draw_item(item);
    draw_item(MENU_REDUCED_FLASH);
}

}  // namespace

// Splits each 15 seconds in two: 0 up to 8191 ms, 1 from 8192 to 14999, then 0 again. The display
// plays a sound when the value changes.
int32_t menu_phase(uint32_t time) { return static_cast<int32_t>((time % 15000u) / 8192u); }

// Stays between 0.25 and 1, so a selected text never goes black. The absolute value halves the
// sine's period to about 1.26 seconds.
float menu_pulse(float time) { return std::fabs(std::sin(0.0025f * time)) * 0.75f + 0.25f; }

int32_t page_first_item(int32_t item) {
    // Tested first because this item has the highest number and would otherwise be taken for part
    // of the music page.
    if (item == MENU_REDUCED_FLASH) return MENU_OPTIONS;
    if (item < MENU_OPTIONS) return MENU_MAIN;
    if (item < MENU_KEYS) return MENU_OPTIONS;
    if (item < MENU_LEVELS) return MENU_KEYS;
    if (item < MENU_MUSIC) return MENU_LEVELS;
    return MENU_MUSIC;
}

int32_t page_last_item(int32_t item) {
    if (item == MENU_REDUCED_FLASH) return MENU_OPTIONS + 5;
    if (item < MENU_OPTIONS) return MENU_OPTIONS - 1;
    if (item < MENU_KEYS) return MENU_KEYS - 1;
    if (item < MENU_LEVELS) return MENU_LEVELS - 1;
    if (item < MENU_MUSIC) return MENU_MUSIC - 1;
    // The music page ends just before the reduced-flash row, the table's last entry.
    return MENU_REDUCED_FLASH - 1;
}

// The value ends in character column 14 whatever the number of digits.
void resolution_value_text(uint32_t width, uint32_t height, char* out, int out_size) {
    // 1920 and 1080 have 8 digits, which leaves 6 blanks; with the 9 characters of "1920*1080" the
    // text fills columns 0 to 14.
    int blanks = 14 - static_cast<int>(digit_count(width) + digit_count(height));
    // A negative width would make printf pad on the other side, so very long numbers simply get no
    // blanks.
    if (blanks < 0) blanks = 0;
    std::snprintf(out, static_cast<size_t>(out_size), "%*s%u*%u", blanks, "", width, height);
}

// Percent of 255 as three digits in columns 12 to 14.
void volume_value_text(uint32_t volume, char* out, int out_size) {
    // Whole-number division rounds down: 255 gives 100, 254 gives 099.
    uint32_t percent = volume * 100u / 255u;
    std::snprintf(out, static_cast<size_t>(out_size), "            %03u", percent);
}

const char* fullscreen_label_text(bool fullscreen) {
    return fullscreen ? "  Fullscreen  /N" : "  Fullscreen Y/";
}

const char* fullscreen_value_text(bool fullscreen) {
    // Y falls in column 13 and N in column 15, the places that fullscreen_label_text leaves empty
    // in the matching state.
    return fullscreen ? "             Y" : "               N";
}

void menu_item_text(int32_t item, char* out, int out_size) {
    if (out_size <= 0) return;
    // Makes the result an empty string for an item outside the table, so the caller can draw it
    // without a check.
    out[0] = '\0';
    if (item < 0 || item >= MENU_ITEM_COUNT) return;
    if (ITEMS[item].text) {
        std::snprintf(out, static_cast<size_t>(out_size), "%s", ITEMS[item].text);
        return;
    }
    uint32_t width = 0, height = 0;
    switch (item) {
    case MENU_RESOLUTION:
        chosen_resolution(&width, &height);
        resolution_value_text(width, height, out, out_size);
        break;
    case MENU_FULLSCREEN:
        std::snprintf(out, static_cast<size_t>(out_size), "%s", fullscreen_value_text(settings.fullscreen != 0));
        break;
    case MENU_MUSIC_VOLUME:
        volume_value_text(settings.music_volume, out, out_size);
        break;
    case MENU_TOTAL_VOLUME:
        volume_value_text(settings.sfx_volume, out, out_size);
        break;
    case MENU_REDUCED_FLASH:
        std::snprintf(out, static_cast<size_t>(out_size), "%s", reduced_flash_value_text(flash_settings.reduced_flash));
        break;
    default: {   // a key row
        char row[18];
        binding_row_text(item - MENU_KEYS, row);
        std::snprintf(out, static_cast<size_t>(out_size), "%s", row);
        break;
    }
    }
}

void sync_res_choice() {
    for (int32_t i = 0; i < display_mode_count; ++i) {
        if (display_modes[i].width == static_cast<uint32_t>(settings.window_width) &&
            display_modes[i].height == static_cast<uint32_t>(settings.window_height)) {
            // The first match wins. If no listed mode has the window's size, the loop ends and
            // res_choice keeps its value.
            res_choice = static_cast<uint32_t>(i);
            return;
        }
    }
}

// ---- input ------------------------------------------------------------------------------

void menu_key(unsigned char key) {
    // Comes before the filter below, since a waiting row must accept any character, not just space
    // and Enter.
    if (capturing_binding) {
        capture_key(key);
        return;
    }
    if (key != ' ' && key != '\r') return;
    switch (menu_item) {
    case 0: go_to(MENU_LEVELS, SAMPLE_GLTCH01); break;
    case 1: go_to(MENU_OPTIONS, SAMPLE_GLTCH01); break;
    case 2:
        play_interface_sound(SAMPLE_GLTCH01);
        change_screen(SCREEN_SCORES);
        break;
    // Needs no break: exit does not return.
    case 3: std::exit(0);
    case MENU_RESOLUTION:
        if (display_mode_count > 0) {
            play_interface_sound(SAMPLE_GLTCH01);
            apply_resolution();
        } else {
            play_interface_sound(SAMPLE_GLTCH02);   // nothing listed to switch to
        }
        break;
    case MENU_KEY_CONFIG: go_to(MENU_KEYS, SAMPLE_GLTCH01); break;
    case MENU_REDUCED_FLASH:
        // Enter flips the mode, so it changes each time and the sound needs no check of the
        // result, unlike the arrow keys.
        set_reduced_flash(!flash_settings.reduced_flash);
        gltch05_channel = play_interface_sound(SAMPLE_GLTCH05);
        break;
    case MENU_OPTIONS + 5: go_to(MENU_MAIN, SAMPLE_GLTCH02); break;
    case MENU_KEYS_BACK: go_to(MENU_OPTIONS, SAMPLE_GLTCH02); break;
    case MENU_LEVELS: choose_length(40); break;
    case MENU_LEVELS + 1: choose_length(60); break;
    case MENU_LEVELS + 2: choose_length(80); break;
    case MENU_LEVELS + 3: go_to(MENU_MAIN, SAMPLE_GLTCH02); break;
    case MENU_MUSIC: start_game(MUSIC_ALL); break;
    case MENU_MUSIC + 1: start_game(MUSIC_AMBIENT); break;
    case MENU_MUSIC + 2: start_game(MUSIC_RYTHMIC); break;
    case MENU_MUSIC + 3: go_to(MENU_LEVELS, SAMPLE_GLTCH02); break;
    default:
        if (menu_item >= MENU_KEYS && menu_item < MENU_KEYS_BACK) {
            play_interface_sound(SAMPLE_GLTCH01);
            // From here the next key, special key or joystick input goes to the capture functions
            // instead of the menu.
            capturing_binding = 1;
        }
        break;   // the full-screen and volume rows ignore it
    }
}

void menu_special_key(int key) {
    if (capturing_binding) {
        capture_special(key);
        return;
    }
    switch (key) {
    case GLUT_KEY_UP:
        // The reduced-flash row is drawn above "  Res." but has a far higher number, so the step
        // between the two is made by hand in both directions. Neither end of a page wraps round.
        if (menu_item == MENU_RESOLUTION) go_to(MENU_REDUCED_FLASH, SAMPLE_GLTCH04);
        else if (menu_item != page_first_item(menu_item) && menu_item != MENU_REDUCED_FLASH) go_to(menu_item - 1, SAMPLE_GLTCH04);
        break;
    case GLUT_KEY_DOWN:
        if (menu_item == MENU_REDUCED_FLASH) go_to(MENU_RESOLUTION, SAMPLE_GLTCH04);
        else if (menu_item != page_last_item(menu_item)) go_to(menu_item + 1, SAMPLE_GLTCH04);
        break;
    case GLUT_KEY_LEFT:
    case GLUT_KEY_RIGHT:
        change_option(key);
        break;
    default:
        break;
    }
    // A resolution browsed but not applied is forgotten once the selection leaves "  Res.".
    if (menu_item != MENU_RESOLUTION) sync_res_choice();
}

// A held key chooses once: its repeats neither choose an item nor give a waiting row its binding.
// Held arrows go on moving the selection and changing volumes.
void menu_keyboard(unsigned char key, int, int) {
    if (key_is_repeat(key)) return;
    menu_key(key);
}

// The special key that just became a binding: held on, it neither binds again nor moves.
static int special_key_bound = -1;

void menu_special(int key, int, int) {
    // Drops a repeat in two cases: a row is waiting for a fresh press, or this key has just been
    // bound and is still held. Other repeats pass and keep the selection moving.
    if (special_is_repeat(key) && (capturing_binding || key == special_key_bound)) return;
    // Must be read before the call below, which clears capturing_binding when it stores the key.
    special_key_bound = capturing_binding ? key : -1;
    menu_special_key(key);
}

// Each held direction counts polls; every fourth counted poll fires. Counters are cleared only
// when they fire, so short pushes add up.
void menu_joystick(unsigned int buttons, int x, int y, int z) {
    // The capture gets the poll first; when it takes a binding, the same push must not also move
    // the selection or press Enter.
    if (capturing_binding && capture_joystick(buttons, x, y, z)) return;
    auto repeat = [](int32_t counter, bool held, void (*fire)()) {
        // The first three held polls just count; the fourth reaches 4, clears the counter and
        // fires.
        if (held && ++joy_hold[counter] > 3) {
            joy_hold[counter] = 0;
            fire();
        }
    };
    repeat(HOLD_LEFT, x < -500, [] { menu_special_key(GLUT_KEY_LEFT); });
    repeat(HOLD_RIGHT, x > 500, [] { menu_special_key(GLUT_KEY_RIGHT); });
    repeat(HOLD_UP, y < -500, [] { menu_special_key(GLUT_KEY_UP); });
    repeat(HOLD_DOWN, y > 500, [] { menu_special_key(GLUT_KEY_DOWN); });
    // Any button acts as Enter, through the same path as the keyboard.
    repeat(HOLD_BUTTONS, buttons != 0, [] { menu_key('\r'); });
}

// ---- display ----------------------------------------------------------------------------

void draw_menu_screen() {
    draw_menu_background();
    glBindTexture(GL_TEXTURE_2D, procedural_textures[0]);
    // Every text of the page in one cube batch: only the material changes between them, and
    // each draw costs the renderer an allocation of its own.
    if (!layer_drawn(LAYER_TEXTS)) return;
    begin_cube_batch();
    // The page follows from the selected item, so moving menu_item to another page is all it takes
    // to switch.
    const int32_t first = page_first_item(menu_item);
    if (first == MENU_OPTIONS) {
        draw_options_page();
    } else if (first == MENU_KEYS) {
        draw_key_page();
    } else {
        for (int32_t item = first; item <= page_last_item(menu_item); ++item) draw_item(item);
    }
    end_cube_batch();
}

void menu_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    update_screen_clock();
    keep_intro_music(false);
    // Compares the last frame's time with this one's, so it must follow update_screen_clock. A
    // phase change sounds once, in the frame that crosses it.
    if (menu_phase(prev_screen_time) != menu_phase(screen_time)) play_interface_sound(SAMPLE_GLTCH03);
    // A poll in here may start a game or open the scores; this frame is then neither drawn nor
    // swapped.
    if (!run_screen_milliseconds(SCREEN_MENU, nullptr)) return;
    draw_menu_screen();
    glutSwapBuffers();
    stream_picture_done();
}

// The key page draws its "      Back" through the menu's own colour rule.
void draw_menu_item(int32_t item) { draw_item(item); }
