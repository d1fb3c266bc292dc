// Starts the program by handing main's arguments to part_main and returning its result.
int part_main(int argc, char **argv);

int main(int argc, char **argv) { return part_main(argc, argv); }
