// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/main_entry.cc: the asset generator's entry point.
int run_assetgen(int argc, char** argv);

int main(int argc, char** argv) { return run_assetgen(argc, argv); }
