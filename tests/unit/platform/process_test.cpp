// Running other programs: exit statuses, and no descriptor of ours goes
// with them.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

TEST(RunProgram, GivesTheExitStatusAndNoneOfOurDescriptors) {
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(RunProgram({"no-such-program-of-lorvane"}), -1);
    // A descriptor left open across exec (as a client's connection is
    // until then) is not the child's.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string sFd = std::to_string(fds[1]);
    EXPECT_EQ(RunProgram({"sh", "-c", "test -e /proc/self/fd/" + sFd}), 1);
    EXPECT_EQ(RunProgram({"sh", "-c", "test -e /proc/self/fd/1"}), 0);
    close(fds[0]);
    close(fds[1]);
}
