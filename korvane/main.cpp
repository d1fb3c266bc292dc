int korvane_main();

int main() { return korvane_main(); }
