#include "tools/TerminalProgress.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::batch {
namespace {

// A file that stands in for the terminal; Text() gives what was written to it.
class TCapture {
public:
    TCapture() : FFile(std::tmpfile(), &std::fclose) {}
    std::FILE* File() const { return FFile.get(); }
    std::string Text() const {
        std::fflush(FFile.get());
        std::rewind(FFile.get());
        std::string text;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, FFile.get())) > 0;) {
            text.append(buffer, got);
        }
        return text;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> FFile;
};

// Into a log nothing is shown per file started; the files changed are named when asked for,
// each once, whichever worker saved it and however the showing falls between the reports.
TEST(TerminalProgress, IntoALogOnlyTheFilesChangedAreNamed) {
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 500;
    constexpr int kCount = kWorkers * kPerWorker;
    TStringList files;
    for (int i = 1; i <= kCount; ++i) {
        files.Add(std::string("F").append(std::to_string(i)));
    }
    for (const bool named : {false, true}) {
        TCapture capture;
        TTerminalProgress progress(capture.File(), false);
        progress.SetFiles(files);
        if (named) {
            progress.NameChangedFiles();
        }
        std::vector<std::thread> workers;
        for (int worker = 0; worker < kWorkers; ++worker) {
            workers.emplace_back([&progress, worker] {
                for (int i = 0; i < kPerWorker; ++i) {
                    const int index = kCount - (i * kWorkers + worker);
                    progress.SetProgress(index, kCount);
                    if (index % 2 == 0) {
                        progress.FileChanged(index);
                    }
                }
            });
        }
        for (int i = 0; i < 50; ++i) {
            progress.Show();
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        progress.Finish();
        EXPECT_EQ(progress.Started(), kCount);
        const std::string text = capture.Text();
        if (!named) {
            EXPECT_EQ(text, "");
            continue;
        }
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> expected;
        for (int i = 2; i <= kCount; i += 2) {
            expected.push_back(std::string("Changed F").append(std::to_string(i)));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
    }
}

// On a terminal the names of the files changed end the line in work, which is then drawn again.
TEST(TerminalProgress, NamesOfFilesChangedInterruptTheLine) {
    TStringList files;
    files.Add("A");
    files.Add("B");
    TCapture capture;
    TTerminalProgress progress(capture.File(), false, 60);
    progress.SetFiles(files);
    progress.NameChangedFiles();
    progress.SetProgress(1, 2);
    progress.Show();
    progress.FileChanged(1);
    progress.Show();
    progress.Finish();
    const std::string line = "\r\033[K[############            ] Process 1 of 2  A";
    EXPECT_EQ(capture.Text(), line + "\nChanged A\n" + line + "\n");
}

// The line updated in place is drawn again only once its interval has passed, and then shows the
// latest file started; the end shows the latest at once.
TEST(TerminalProgress, InPlaceLineIsDrawnAtMostOncePerInterval) {
    TCapture capture;
    const auto interval =
        std::chrono::milliseconds(1000) / TTerminalProgress::kInPlaceUpdatesPerSecond;
    auto now = std::chrono::steady_clock::time_point{};
    TTerminalProgress progress(capture.File(), false, 80, [&] { return now; });
    progress.SetProgress(1, 8);
    progress.Show();
    progress.SetProgress(2, 8);
    now += interval - std::chrono::milliseconds(1);
    progress.Show(); // within the interval: not drawn
    EXPECT_EQ(capture.Text(), "\r\033[K[###                     ] Process 1 of 8");
    progress.SetProgress(4, 8);
    progress.SetProgress(3, 8);
    now += std::chrono::milliseconds(1);
    progress.Show();
    progress.SetProgress(5, 8);
    progress.Finish();
    EXPECT_EQ(capture.Text(), "\r\033[K[###                     ] Process 1 of 8"
                              "\r\033[K[############            ] Process 4 of 8"
                              "\r\033[K[###############         ] Process 5 of 8\n");
}

TEST(TerminalProgress, QuietRecordsAndShowsNothing) {
    TCapture capture;
    TTerminalProgress progress(capture.File(), true);
    progress.SetProgress(3, 7);
    progress.Finish();
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(progress.Started(), 1);
    EXPECT_EQ(progress.LastCount(), 7);
}

// The line on a terminal: the bar, the count and as much of the file's name as fits in the
// width less one column, cut at its front, never inside a UTF-8 sequence, control bytes shown
// as "?".
TEST(TerminalProgress, InPlaceLineFitsTheNameToTheWidth) {
    struct {
        const char* name;
        std::size_t width;
        const char* shown;
    } const cases[] = {
        {"/t/A.java", 80, "/t/A.java"},
        {"/t/0123456789/A.java", 64, "/t/0123456789/A.java"},      // 20 columns of 20 left
        {"/t/0123456789/AB.java", 64, "...123456789/AB.java"},     // one more: cut to 20
        {"/t/x\xC3\xA9yz/Abc.java", 60, "...\xC3\xA9yz/Abc.java"}, // cut just before é
        {"/t/x\xC3\xA9yz/Abcd.java", 60, "...yz/Abcd.java"},       // cut inside é: past it
        {"/t/a\nb\033[2J\x7F.java", 80, "/t/a?b?[2J?.java"},
        {"/t/A.java", 47, ""}, // no room for a name worth showing
    };
    // "\r\033[K", then "[" + 12 "#" + 12 " " + "] Process 2 of 4  " in the first 43 columns.
    const std::string head = "\r\033[K[############            ] Process 2 of 4  ";
    for (const auto& c : cases) {
        TStringList files;
        files.Add("/first");
        files.Add(c.name);
        TCapture capture;
        TTerminalProgress progress(capture.File(), false, c.width);
        progress.SetFiles(files);
        progress.SetProgress(2, 4);
        progress.Show();
        const std::string text = capture.Text();
        EXPECT_EQ(text, head + c.shown) << c.name << " in " << c.width;
        EXPECT_LT(text.size() - 4, c.width) << c.name; // the line never reaches the last column
    }
}

// On a terminal narrower than the bar and the count, the line is cut short of the last column,
// so that it never wraps and each drawing replaces the one before.
TEST(TerminalProgress, InPlaceLineIsCutToANarrowTerminal) {
    const std::string second = "[############            ] Process 2 of 4  ";
    const std::string third = "[##################      ] Process 3 of 4  ";
    for (const std::size_t width : {44, 30, 2, 1}) {
        TStringList files;
        files.Add("/first");
        files.Add("/t/A.java");
        files.Add("/t/B.java");
        TCapture capture;
        TTerminalProgress progress(capture.File(), false, width);
        progress.SetFiles(files);
        progress.SetProgress(2, 4);
        progress.Show();
        progress.SetProgress(3, 4);
        progress.Finish();
        EXPECT_EQ(capture.Text(), "\r\033[K" + second.substr(0, width - 1) + "\r\033[K" +
                                      third.substr(0, width - 1) + "\n")
            << width;
    }
}

TEST(TerminalProgress, PrintEndsTheLineInWorkFirst) {
    TCapture capture;
    TTerminalProgress progress(capture.File(), false, 80);
    progress.SetProgress(1, 1);
    progress.Print("note\n");
    progress.Finish(); // the line is ended already
    EXPECT_EQ(capture.Text(), "\r\033[K[########################] Process 1 of 1\nnote\n");
}

} // namespace
} // namespace quillmark::batch
