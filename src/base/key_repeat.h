// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/key_repeat.h: tells a held key's repeats from fresh presses on the screens where a
// press chooses or advances (menu, options, key page, intro, score table). The system repeats a
// held key as a release and a press delivered together; a press that follows its own release
// within a millisecond is the key still held. Choosing and advancing act on fresh presses only;
// moving between items and changing volumes go on repeating.
#pragma once

// Key-release callbacks of those screens (glutKeyboardUpFunc, glutSpecialUpFunc).
void note_key_release(unsigned char key, int x, int y);
void note_special_release(int key, int x, int y);

// The press just delivered repeats a held key (ordinary keys and special keys apart: their
// codes overlap).
bool key_is_repeat(unsigned char key);
bool special_is_repeat(int key);
