// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/startup.h: the program's start-up, in its fixed order, and the start-up flags.
#pragma once

// Returns only when start-up fails before the main loop; the main loop itself never returns.
int run_program(int argc, char** argv);

// The date rule and the command-line words: 1 January and 1 April (UTC) or "piller" anywhere
// on the command line turn on the alternative characters; "windowed" clears full screen for
// this run (and so in the settings saved at exit).
void apply_startup_flags(int month, int day, const char* command_line);
