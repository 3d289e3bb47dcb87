#include "platform/SaveGuard.h"

#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include "platform/Win32.h"
#else
#include <time.h>
#endif

namespace quillmark {

namespace {

std::atomic<int> savesInWork{0};
std::atomic<bool> savesHeld{false};

void PauseBriefly() noexcept {
#ifdef _WIN32
    ::Sleep(1);
#else
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
#endif
}

} // namespace

TSaveInWork::TSaveInWork() {
    // Announce first, then look: with HoldSaves doing the opposite, either the holder sees this
    // save or this save sees the hold.
    for (;;) {
        savesInWork.fetch_add(1);
        if (!savesHeld.load()) {
            return;
        }
        savesInWork.fetch_sub(1);
        while (savesHeld.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

TSaveInWork::~TSaveInWork() {
    savesInWork.fetch_sub(1);
}

void HoldSaves() noexcept {
    savesHeld.store(true);
    while (savesInWork.load() != 0) {
        PauseBriefly();
    }
}

} // namespace quillmark
