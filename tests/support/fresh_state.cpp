// Every case of every test program starts from the state of a fresh
// process: before each case the OS/2 layer, the library, the shared
// dialogs, korvane and part put all of their process state back, so that any set of cases runs in one process
// in any order (ctest's one case per process and --gtest_shuffle alike).
#include <gtest/gtest.h>

#include "kv/runtime_state.h"
#include "korvane_app.h"
#include "kv/dialogs/directory_commands.h"
#include "kv/platform_state.h"
#include "part_app.h"

namespace {

class FreshState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override {
    kv::reset_platform();
    kv::reset_runtime();
    kv::dialogs::reset_dialogs();
    korvane::reset_program();
    part::reset_program();
  }
};

// Installed before main runs: every test program links this file.
const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return true;
}();

}  // namespace
