// src/game/game_tick.cpp: the order of one game step. (The rules follow in their own files.)
#include "game/game.h"

void (*load_level_image_hook)(int32_t level) = nullptr;

void game_tick() {}
void new_game() {}
void game_keyboard(unsigned char, int, int) {}
void game_special(int, int, int) {}
void game_joystick(unsigned int, int, int, int) {}
void quit_to_scores() {}
