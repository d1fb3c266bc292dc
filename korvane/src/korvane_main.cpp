// Placeholder for the korvane program code.
int korvane_main() { return 0; }
