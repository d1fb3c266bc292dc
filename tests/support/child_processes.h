// Children a test forks to act as other programs on the same files.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <vector>

namespace kvtest {

// Waits for every child; each must have exited with status 0 (a child
// exits with the number of the check that failed in it).
inline void expect_children_succeed(const std::vector<pid_t> &children) {
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child " << pid << " did not exit by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << pid;
  }
}

}  // namespace kvtest
