// src/frontend/menu.cpp: the menu screen (stub until the screen lands).
#include "frontend/menu.h"
#include "frontend/backgrounds.h"
#include "frontend/key_config.h"
#include "frontend/score_screen.h"

int32_t menu_item = 0;
uint32_t res_choice = 0;
uint8_t capturing_binding = 0;
int32_t capture_poll_count = 0;

void menu_display() {}
void menu_keyboard(unsigned char, int, int) {}
void menu_special(int, int, int) {}
void menu_joystick(unsigned int, int, int, int) {}
void scores_display() {}
void scores_keyboard(unsigned char, int, int) {}
void scores_special(int, int, int) {}
void scores_joystick(unsigned int, int, int, int) {}
void draw_menu_background() {}
void draw_scores_background() {}
void draw_scores_tint() {}
