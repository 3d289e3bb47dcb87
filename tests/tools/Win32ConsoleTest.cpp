// The console-control handler, called as the system calls it: on a thread of its own.
#include "tools/Console.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillmark::batch {
namespace {

class TRecordedRequests : public TStopRequests {
public:
    void Interrupt() override { ++FInterrupts; }
    void Quit(int exitCode) override { FQuits.push_back(exitCode); }

    std::atomic<int> FInterrupts{0};
    std::vector<int> FQuits;
};

BOOL OnItsOwnThread(DWORD event) {
    BOOL handled = FALSE;
    std::thread([&] { handled = ConsoleControlHandler(event); }).join();
    return handled;
}

TEST(ConsoleControlHandler, InterruptsOnCtrlCAndBreakQuitsOnClose) {
    TRecordedRequests requests;
    {
        const TStopRouting routing(requests);
        EXPECT_TRUE(OnItsOwnThread(CTRL_C_EVENT));
        EXPECT_TRUE(OnItsOwnThread(CTRL_BREAK_EVENT));
        EXPECT_EQ(requests.FInterrupts.load(), 2);
        EXPECT_TRUE(requests.FQuits.empty());
        for (DWORD ending : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
            EXPECT_TRUE(OnItsOwnThread(ending)) << ending;
        }
        EXPECT_EQ(requests.FQuits, (std::vector<int>{129, 129, 129}));
        EXPECT_FALSE(OnItsOwnThread(77)) << "an event it does not know goes to the next handler";
    }
    // Without a routing the events go on to the system's own handler.
    EXPECT_FALSE(OnItsOwnThread(CTRL_C_EVENT));
    EXPECT_EQ(requests.FInterrupts.load(), 2);
}

} // namespace
} // namespace quillmark::batch
