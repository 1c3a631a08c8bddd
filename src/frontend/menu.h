// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/menu.h: the menu screen: the main page, the options, the level and music
// choices and (with key_config.h) the key page; one number, menu_item, picks item and page.
#pragma once
#include <cstdint>

#include "audio/game_audio.h"

constexpr int32_t MENU_ITEM_COUNT = 26;
// Pages by item range: 0-3 main, 4-9 options, 10-16 keys, 17-20 levels, 21-24 music.
constexpr int32_t MENU_MAIN = 0;
constexpr int32_t MENU_OPTIONS = 4;
constexpr int32_t MENU_RESOLUTION = 4;
constexpr int32_t MENU_FULLSCREEN = 5;
constexpr int32_t MENU_MUSIC_VOLUME = 6;
constexpr int32_t MENU_TOTAL_VOLUME = 7;
constexpr int32_t MENU_KEY_CONFIG = 8;
constexpr int32_t MENU_KEYS = 10;
constexpr int32_t MENU_KEYS_BACK = 16;
constexpr int32_t MENU_LEVELS = 17;
constexpr int32_t MENU_MUSIC = 21;
// The reduced-flash row: shown at the top of the options page, above "  Res." (Up from there).
constexpr int32_t MENU_REDUCED_FLASH = 25;

// The joystick hold counters the menu and the score table share (slots of the game's joy_hold).
constexpr int32_t HOLD_LEFT = 0;
constexpr int32_t HOLD_RIGHT = 1;
constexpr int32_t HOLD_UP = 2;
constexpr int32_t HOLD_DOWN = 3;
constexpr int32_t HOLD_BUTTONS = 4;

extern int32_t menu_item;     // 0..24; kept across visits, 0 again when a game starts
extern uint32_t res_choice;   // index into display_modes shown (and applied) by "  Res."

// The four GLUT callbacks of SCREEN_MENU.
void menu_display();
void menu_keyboard(unsigned char key, int x, int y);
void menu_special(int key, int x, int y);
void menu_joystick(unsigned int buttons, int x, int y, int z);

// ---- the pieces of the screen, exposed for tests ------------------------------------------
// Space/Enter and special-key logic without the capture branch's callers knowing.
void menu_key(unsigned char key);
void menu_special_key(int key);
// 0 for the first 8192 ms of every 15 s of screen time, 1 for the rest.
int32_t menu_phase(uint32_t time);
// The first and last item of the page that holds `item`.
int32_t page_first_item(int32_t item);
int32_t page_last_item(int32_t item);
// Value texts of the option rows (blanks first, so the value lands right of its label).
void resolution_value_text(uint32_t width, uint32_t height, char* out, int out_size);
void volume_value_text(uint32_t volume, char* out, int out_size);
// Fullscreen row: the label and the value drawn over it.
const char* fullscreen_label_text(bool fullscreen);
const char* fullscreen_value_text(bool fullscreen);
// Text of an item as the menu draws it (for option rows the value text); "" for none.
void menu_item_text(int32_t item, char* out, int out_size);
// Sets res_choice to the display mode of the window size, if the list holds it.
void sync_res_choice();
// The pulsing grey of the selected item.
float menu_pulse(float time);
// Everything menu_display draws between the clock and the buffer swap.
void draw_menu_screen();


// Called with every interface sound the menu and the score table play (tests listen here).
extern void (*interface_sound_hook)(NamedSample sample);
