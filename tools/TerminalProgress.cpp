#include "TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace quillmark::batch {

namespace {

constexpr int kBarWidth = 24;
constexpr std::string_view kRestartLine = "\r\033[K";

std::size_t TerminalWidth(std::FILE* out) {
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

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
    : out_(out), quiet_(quiet), inPlace_(::isatty(::fileno(out)) != 0) {}

void TTerminalProgress::SetProgress(std::int32_t index, std::int32_t count) {
    lastIndex_ = index;
    if (quiet_) {
        return;
    }
    const std::string text = "Process " + std::to_string(index) + " of " + std::to_string(count);
    if (!inPlace_) {
        std::fprintf(out_, "%s\n", text.c_str());
        std::fflush(out_);
        return;
    }
    const int filled = count > 0 ? static_cast<int>(std::int64_t{kBarWidth} * index / count) : 0;
    std::string line = std::string(kRestartLine) + "[" +
                       std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " + text;
    if (worker_ != nullptr && index >= 1 &&
        static_cast<std::size_t>(index) <= worker_->Files().Count()) {
        line += "  ";
        const std::size_t used = line.size() - kRestartLine.size();
        const std::size_t width = TerminalWidth(out_);
        line += FitName(worker_->Files().Strings(static_cast<std::size_t>(index - 1)),
                        width > used ? width - used : 0);
    }
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
    lineOpen_ = true;
}

void TTerminalProgress::Finish() {
    if (lineOpen_) {
        std::fputc('\n', out_);
        lineOpen_ = false;
    }
}

} // namespace quillmark::batch
