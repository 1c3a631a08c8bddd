// src/gfx/intro.cpp: the intro screen (being written).
#include "gfx/intro.h"

uint32_t intro_phase = 0;
uint32_t intro_counter = 0;
void intro_display() {}
void intro_keys(unsigned char, int, int) {}
void intro_keys(int, int, int) {}
void intro_special(int, int, int) {}
void intro_joystick(unsigned, int, int, int) {}
