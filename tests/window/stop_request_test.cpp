// Stop requests (SIGTERM, SIGINT, the close button's kin) are acted on at the program's
// next visit to the platform; a program that no longer visits it must still end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/platform/sdl/sdl.h"

namespace {

// A second request while the first is still waiting, as when the program is stuck past its
// visits (in exit handlers, in a library call that does not return), ends it at once.
TEST(WindowStopRequest, ASecondRequestNotYetActedOnEndsTheProgram) {
    pid_t child = fork();
    if (child == 0) {
        rt::SdlPlatform::requestStop(128 + 15);
        rt::SdlPlatform::requestStop(128 + 15);
        _exit(0);  // still here: the requests were only noted
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
}

}  // namespace
