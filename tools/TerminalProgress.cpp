#include "TerminalProgress.h"

#include <unistd.h>

#include <string>

namespace quillmark::batch {

namespace {

constexpr int kBarWidth = 24;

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
    std::string line = "\r\033[K[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " + text;
    if (worker_ != nullptr && index >= 1 &&
        static_cast<std::size_t>(index) <= worker_->Files().Count()) {
        line += "  ";
        line += worker_->Files().Strings(static_cast<std::size_t>(index - 1));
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
