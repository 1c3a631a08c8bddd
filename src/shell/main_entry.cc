// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/main_entry.cc: the program's entry point; everything else is in k3_shell.
int run_program(int argc, char** argv);

int main(int argc, char** argv) { return run_program(argc, argv); }
