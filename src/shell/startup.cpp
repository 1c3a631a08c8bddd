// src/shell/startup.cpp: placeholder entry until start-up lands.
int run_program(int, char**) { return 0; }
