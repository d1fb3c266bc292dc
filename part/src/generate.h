// part --generate: a generation run without the screen.
#pragma once

namespace part {

// argv[1] is "--generate". Prints the path of the program written and
// returns 0, or prints the reason and returns 1.
int generate_main(int argc, char **argv);

}  // namespace part
