#include "tools/TerminalProgress.h"

#include "tools/Console.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace quillmark::batch {

namespace {

constexpr int kBarWidth = 24;
constexpr std::string_view kRestartLine = "\r\033[K";

// The end of name in at most room - 1 columns (the last column stays free, so the line never
// wraps), with "..." in front where it had to be cut (a cut never splits a UTF-8 sequence), and
// control bytes shown as "?".
std::string FitName(std::string_view name, std::size_t room) {
    constexpr std::string_view kCut = "...";
    if (room <= kCut.size() + 1) {
        return {};
    }
    std::string fitted;
    if (name.size() < room) {
        fitted = name;
    } else {
        std::size_t from = name.size() - (room - 1 - kCut.size());
        while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) {
            ++from;
        }
        fitted = std::string(kCut) + std::string(name.substr(from));
    }
    // A name is shown, not sent: control bytes in it must not reach the terminal as commands.
    for (char& c : fitted) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return fitted;
}

} // namespace

TTerminalProgress::TTerminalProgress(std::FILE* out, bool quiet)
    : FOut(out), FQuiet(quiet), FInPlace(!quiet && PrepareInPlaceLine(out)), FWidth(0) {}

TTerminalProgress::TTerminalProgress(std::FILE* out, bool quiet, std::size_t width, TClock clock)
    : FOut(out), FQuiet(quiet), FInPlace(true), FWidth(width), FClock(std::move(clock)) {}

void TTerminalProgress::SetProgress(std::int32_t index, std::int32_t count) {
    FCount.store(count);
    std::int32_t latest = FLatest.load();
    while (latest < index && !FLatest.compare_exchange_weak(latest, index)) {
    }
    // Counted last, so that whoever sees the file started also sees its number and the count.
    FStarted.fetch_add(1);
}

void TTerminalProgress::FileChanged(std::int32_t index) {
    if (FNameChanged) {
        const std::lock_guard lock(FChangedLock);
        FChanged.push_back(index);
    }
}

void TTerminalProgress::NameChangedLocked() {
    std::vector<std::int32_t> changed;
    {
        const std::lock_guard lock(FChangedLock);
        changed.swap(FChanged);
    }
    if (changed.empty() || FFiles == nullptr) {
        return;
    }
    FRedraw = FLineOpen;
    FinishLocked();
    std::string lines;
    for (const std::int32_t index : changed) {
        lines += "Changed ";
        lines += FFiles->Strings(static_cast<std::size_t>(index - 1));
        lines += '\n';
    }
    std::fwrite(lines.data(), 1, lines.size(), FOut);
    std::fflush(FOut);
}

void TTerminalProgress::ShowLocked(bool now) {
    if (FQuiet || FClosed) {
        return;
    }
    NameChangedLocked();
    const std::int32_t started = FStarted.load();
    // A line ended for the names before it is drawn again at once.
    if (!FInPlace || (started == FShown && !FRedraw)) {
        return;
    }
    const std::int32_t count = FCount.load();
    const auto clock = FClock();
    if (!now && FLineOpen &&
        clock - FShownAt < std::chrono::milliseconds(1000) / kInPlaceUpdatesPerSecond) {
        return;
    }
    const std::int32_t index = FLatest.load();
    const std::string text = "Process " + std::to_string(index) + " of " + std::to_string(count);
    const int filled = count > 0 ? static_cast<int>(std::int64_t{kBarWidth} * index / count) : 0;
    std::string line = std::string(kRestartLine) + "[" +
                       std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " + text;
    const std::size_t width = FWidth > 0 ? FWidth : TerminalWidth(FOut);
    if (FFiles != nullptr && index >= 1 && static_cast<std::size_t>(index) <= FFiles->Count()) {
        line += "  ";
        const std::size_t used = line.size() - kRestartLine.size();
        line += FitName(FFiles->Strings(static_cast<std::size_t>(index - 1)),
                        width > used ? width - used : 0);
    }
    // On a terminal narrower than the bar and the count, a line that wrapped could no longer be
    // drawn again in place: it is cut to leave the last column free, as the name leaves it.
    line.resize(std::min(line.size(), kRestartLine.size() + std::max<std::size_t>(width, 1) - 1));
    std::fwrite(line.data(), 1, line.size(), FOut);
    std::fflush(FOut);
    FShown = started;
    FShownAt = clock;
    FLineOpen = true;
    FRedraw = false;
}

void TTerminalProgress::FinishLocked() {
    if (FLineOpen) {
        std::fputc('\n', FOut);
        FLineOpen = false;
    }
}

void TTerminalProgress::Show() {
    const std::lock_guard lock(FLock);
    ShowLocked(false);
}

void TTerminalProgress::Finish() {
    const std::lock_guard lock(FLock);
    ShowLocked(true);
    FinishLocked();
}

void TTerminalProgress::PrintLocked(std::string_view text) {
    if (FClosed) {
        return;
    }
    ShowLocked(true);
    FinishLocked();
    std::fwrite(text.data(), 1, text.size(), FOut);
    std::fflush(FOut);
}

void TTerminalProgress::Print(std::string_view text) {
    std::unique_lock lock(FLock, std::chrono::seconds(2));
    if (lock.owns_lock()) {
        PrintLocked(text);
    }
}

void TTerminalProgress::PrintLast(std::string_view text) {
    std::unique_lock lock(FLock, std::chrono::seconds(2));
    if (lock.owns_lock()) {
        PrintLocked(text);
        FClosed = true;
    }
}

} // namespace quillmark::batch
