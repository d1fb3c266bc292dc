#pragma once

namespace part {

// Menu 1, accelerator table 1, string table 1 and the two dialogs.
void install_resources();

}  // namespace part
