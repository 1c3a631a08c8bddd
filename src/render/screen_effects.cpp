// src/render/screen_effects.cpp: score particles, interference layers and screen feedback.
#include "render/screen_effects.h"

void draw_score_particles() {}
void draw_interference() {}
void update_cloud_texture() {}
void draw_screen_feedback() {}
