// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/material.h: the diffuse colour the layers share. A layer that chooses a colour sets it
// with set_diffuse_colour; a later one may change only its alpha (the hints fade so) and set it
// again with glMaterialfv. A one-off material that must not become the shared colour (a bonus
// line, a white picture) is set with set_diffuse_material, which leaves diffuse_colour alone.
#pragma once

// RGBA; white at start-up.
extern float diffuse_colour[4];

// Makes (r, g, b, a) the shared diffuse colour and the diffuse material of front and back faces.
void set_diffuse_colour(float r, float g, float b, float a);

// Makes (r, g, b, a) the diffuse material of front and back faces; diffuse_colour keeps its value.
void set_diffuse_material(float r, float g, float b, float a);
