// Measures the rewrite of one file (load, insert the doc comments, save) on generated Java-like
// files of 1, 8 and 64 MiB, with LF and with CR LF line ends, against a plain copy of the same
// bytes, and checks that it is linear in time, close to the copy and modest in memory.
//
// Every run happens in a forked child, so that its peak memory can be taken alone: the child
// resets its high-water mark through /proc/self/clear_refs and reports VmHWM minus the resident
// size it started with. The input is restored (and the page cache flushed to disk) before each
// run, untimed.
//
// With --tree FOLDER it times the pass alone over the Java files of a tree held in memory instead:
// by default and in careful mode against a count of their LF bytes, in precise mode against the
// default pass; with --scans it times the precise mode's reading of declarations with each way of
// passing over bracketed stretches that the CPU runs.
#include "JavaLikeSource.h"
#include "core/careful/CarefulMode.h"
#include "core/coarse/CommentPass.h"
#include "core/java/JavaDeclarations.h"
#include "core/run/Rewrite.h"
#include "platform/FileStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmark::bench {

namespace {

constexpr double kMaxPerDoubling = 2.2;
constexpr double kMaxRewriteOverCopy = 3.0;
constexpr double kMaxPeakOverOutput = 4.0;
constexpr std::uint64_t kSeed = 20240531;
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kSizesMiB[] = {1, 8, 64};

struct TLineEndKind {
    const char* label;
    std::string_view bytes;
};
constexpr TLineEndKind kLineEnds[] = {{"LF", "\n"}, {"CRLF", "\r\n"}};

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// For a failed system call: adds the reason that errno gives.
[[noreturn]] void FailCall(const std::string& what) {
    Fail(what + ": " + std::strerror(errno));
}

void WriteWhole(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        FailCall("cannot create " + path);
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            FailCall("cannot write " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        FailCall("cannot close " + path);
    }
}

std::size_t FileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        FailCall("cannot stat " + path);
    }
    return static_cast<std::size_t>(info.st_size);
}

// The baseline: read the input whole and write a new file of the output's size beside it, with
// the calls the rewrite makes (open, fstat, read; open a new file, pwrite, close).
void PlainCopy(const std::string& input, const std::string& copy, std::size_t outputSize) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0) {
        FailCall("cannot open " + input);
    }
    const auto inputSize = static_cast<std::size_t>(info.st_size);
    std::string buffer(std::max(inputSize, outputSize), '\0');
    for (std::size_t done = 0; done < inputSize;) {
        const ssize_t n = ::read(in, buffer.data() + done, inputSize - done);
        if (n <= 0) {
            FailCall("cannot read " + input);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(in);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        FailCall("cannot create " + copy);
    }
    for (std::size_t done = 0; done < outputSize;) {
        const ssize_t n =
            ::pwrite(out, buffer.data() + done, outputSize - done, static_cast<off_t>(done));
        if (n <= 0) {
            FailCall("cannot write " + copy);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(out) != 0) {
        FailCall("cannot close " + copy);
    }
}

// VmHWM of this process in bytes.
std::size_t HighWaterMark() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
        }
    }
    return 0;
}

bool ResetHighWaterMark() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

struct TSample {
    double seconds = 0;
    std::size_t peakBytes = 0; // growth of the resident size during the run
};

struct TChildReport {
    TSample sample;
    char error[200] = {};
};

// Runs work in a forked child and returns its time and peak memory.
TSample RunInChild(const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) {
        FailCall("pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        FailCall("fork");
    }
    if (child == 0) {
        ::close(fds[0]);
        TChildReport report;
        try {
            if (!ResetHighWaterMark()) {
                throw std::runtime_error(
                    "cannot reset the high-water mark (/proc/self/clear_refs)");
            }
            const std::size_t before = HighWaterMark();
            const auto start = std::chrono::steady_clock::now();
            work();
            const auto stop = std::chrono::steady_clock::now();
            report.sample.seconds = std::chrono::duration<double>(stop - start).count();
            report.sample.peakBytes = HighWaterMark() - before;
        } catch (const std::exception& error) {
            std::snprintf(report.error, sizeof report.error, "%s", error.what());
        }
        const bool sent = ::write(fds[1], &report, sizeof report) == sizeof report;
        ::_exit(sent && report.error[0] == '\0' ? 0 : 1);
    }
    ::close(fds[1]);
    TChildReport report;
    const ssize_t got = ::read(fds[0], &report, sizeof report);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof report) {
        Fail("the measuring child died");
    }
    if (report.error[0] != '\0') {
        Fail(report.error);
    }
    return report.sample;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TRow {
    std::size_t mib;
    std::size_t inputBytes;
    std::size_t outputBytes;
    double rewriteSeconds;
    double copySeconds;
    std::size_t peakBytes; // the largest of the runs

    double OverCopy() const { return rewriteSeconds / copySeconds; }
    double PeakOverOutput() const {
        return static_cast<double>(peakBytes) / static_cast<double>(outputBytes);
    }
};

// One generated input and the runs made on it so far.
class TCase {
public:
    TCase(const std::string& folder, std::string_view lineEnd, std::size_t mib)
        : original_(MakeJavaLikeSource(mib * kMiB, lineEnd, kSeed + mib)),
          input_(folder + "/Generated.java"),
          copy_(folder + "/Copy.java"), row_{mib, original_.size(), 0, 0, 0, 0} {}

    // One rewrite and one copy, each on a freshly restored input.
    void RunOnce() {
        Restore();
        const TSample rewrite =
            RunInChild([&] { ProcessFile(input_, "Benchmark Team", "1.0.0.0"); });
        const std::size_t outputBytes = FileSize(input_);
        if (!rewrites_.empty() && outputBytes != row_.outputBytes) {
            Fail("the rewrite gave outputs of different sizes");
        }
        row_.outputBytes = outputBytes;
        rewrites_.push_back(rewrite.seconds);
        row_.peakBytes = std::max(row_.peakBytes, rewrite.peakBytes);

        Restore();
        copies_.push_back(RunInChild([&] { PlainCopy(input_, copy_, outputBytes); }).seconds);
        ::unlink(copy_.c_str());
        ::unlink(input_.c_str());
    }

    TRow Summary() const {
        TRow row = row_;
        row.rewriteSeconds = Median(rewrites_);
        row.copySeconds = Median(copies_);
        return row;
    }

private:
    // Puts the original bytes back and flushes them, so that no run pays for earlier writes.
    void Restore() const {
        WriteWhole(input_, original_);
        ::sync();
    }

    std::string original_;
    std::string input_;
    std::string copy_;
    TRow row_;
    std::vector<double> rewrites_;
    std::vector<double> copies_;
};

// The rows of one line-end kind, one per size of kSizesMiB.
using TSeries = std::array<TRow, std::size(kSizesMiB)>;

void PrintTable(const std::array<TSeries, std::size(kLineEnds)>& results, int repeats) {
    std::printf("Rewrite of one file (ProcessFile), median of %d runs; copy = read the input, "
                "write the output's size\n\n",
                repeats);
    std::printf("%-5s %5s %12s %12s %10s %10s %9s %9s %9s\n", "ends", "MiB", "input B", "output B",
                "rewrite s", "copy s", "rw/copy", "peak MiB", "peak/out");
    for (std::size_t k = 0; k < results.size(); ++k) {
        for (const TRow& row : results[k]) {
            std::printf("%-5s %5zu %12zu %12zu %10.4f %10.4f %9.2f %9.1f %9.2f\n",
                        kLineEnds[k].label, row.mib, row.inputBytes, row.outputBytes,
                        row.rewriteSeconds, row.copySeconds, row.OverCopy(),
                        static_cast<double>(row.peakBytes) / static_cast<double>(kMiB),
                        row.PeakOverOutput());
        }
    }
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Prints the three checks of one line-end kind and tells whether all of them are met.
bool CheckTargets(const char* label, const TSeries& rows) {
    static_assert(std::size(kSizesMiB) == 3, "the checks compare 1, 8 and 64 MiB");
    const double maxTotal8To64 = std::pow(kMaxPerDoubling, 3);
    const double total1To8 = rows[1].rewriteSeconds / rows[0].rewriteSeconds;
    const double total8To64 = rows[2].rewriteSeconds / rows[1].rewriteSeconds;
    const double per1To8 = std::cbrt(total1To8);
    const double per8To64 = std::cbrt(total8To64);
    const bool linear = per1To8 <= kMaxPerDoubling && total8To64 <= maxTotal8To64;
    std::printf("%-5s 1->8 MiB: %.2f per doubling (total %.2f); 8->64 MiB: total %.2f, %.2f per "
                "doubling (limit %.1f per doubling, %.2f total): %s\n",
                label, per1To8, total1To8, total8To64, per8To64, kMaxPerDoubling, maxTotal8To64,
                Verdict(linear));

    const bool nearCopy = rows[2].OverCopy() <= kMaxRewriteOverCopy;
    std::printf("%-5s 64 MiB rewrite / copy: %.2f (limit %.1f): %s\n", label, rows[2].OverCopy(),
                kMaxRewriteOverCopy, Verdict(nearCopy));

    double worstMemory = 0;
    for (const TRow& row : rows) {
        worstMemory = std::max(worstMemory, row.PeakOverOutput());
    }
    const bool memory = worstMemory < kMaxPeakOverOutput;
    std::printf("%-5s peak memory / output, worst size: %.2f (limit below %.1f): %s\n", label,
                worstMemory, kMaxPeakOverOutput, Verdict(memory));
    return linear && nearCopy && memory;
}

int Run(int repeats) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "quillmark-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        FailCall("mkdtemp");
    }
    // The runs go round all cases in turn, so that a spell of load on the shared machine falls
    // on every size alike instead of on one, which would bend the doubling ratios.
    std::array<TSeries, std::size(kLineEnds)> results{};
    try {
        std::vector<TCase> cases;
        for (const TLineEndKind& lineEnd : kLineEnds) {
            for (const std::size_t mib : kSizesMiB) {
                cases.emplace_back(folder, lineEnd.bytes, mib);
            }
        }
        for (int run = 0; run < repeats; ++run) {
            for (TCase& each : cases) {
                each.RunOnce();
            }
        }
        for (std::size_t c = 0; c < cases.size(); ++c) {
            results[c / std::size(kSizesMiB)][c % std::size(kSizesMiB)] = cases[c].Summary();
        }
    } catch (...) {
        fs::remove_all(folder);
        throw;
    }
    fs::remove_all(folder);

    PrintTable(results, repeats);
    std::printf("\nTargets\n");
    bool allMet = true;
    for (std::size_t k = 0; k < results.size(); ++k) {
        allMet = CheckTargets(kLineEnds[k].label, results[k]) && allMet;
    }
    std::printf("\n%s\n", allMet ? "All targets met." : "A target was MISSED.");
    return allMet ? 0 : 1;
}

// ---- The pass alone over a tree held in memory ----

constexpr double kMaxPassOverCount = 10.0;

// The bytes of every file under root whose name ends in ".java", in name order.
std::vector<std::string> LoadTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".java") {
            names.push_back(entry.path().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::string& name : names) {
        files.push_back(ReadFileBytes(name));
    }
    return files;
}

// Runs work on a fresh copy of each file's bytes and returns the seconds spent in work alone.
// The copy stands for the read: it brings the bytes into the cache, alike for every work.
template <typename TWork> double TimeOverCopies(const std::vector<std::string>& files, TWork work) {
    std::chrono::steady_clock::duration spent{};
    for (const std::string& file : files) {
        std::string copy = file;
        const auto start = std::chrono::steady_clock::now();
        work(std::move(copy));
        spent += std::chrono::steady_clock::now() - start;
    }
    return std::chrono::duration<double>(spent).count();
}

// FNV-1a over the outputs, so that two builds can be compared byte for byte.
struct TChecksum {
    std::uint64_t value = 14695981039346656037ull;
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
};

// The total size of the texts.
std::size_t TotalBytes(const std::vector<std::string>& files) {
    std::size_t bytes = 0;
    for (const std::string& file : files) {
        bytes += file.size();
    }
    return bytes;
}

// Times the split, InsertDocComments and the join together against std::count of the LF bytes,
// side by side in the same rounds, on one core.
int RunTree(const std::vector<std::string>& files, int repeats, bool careful) {
    const std::size_t inputBytes = TotalBytes(files);
    std::size_t lineFeeds = 0;
    std::size_t outputBytes = 0;
    TChecksum checksum;
    std::vector<double> counts;
    std::vector<double> passes;
    for (int round = 0; round < repeats; ++round) {
        lineFeeds = 0;
        counts.push_back(TimeOverCopies(files, [&](std::string bytes) {
            lineFeeds += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        }));
        outputBytes = 0;
        TCarefulMode carefulMode;
        passes.push_back(TimeOverCopies(files, [&](std::string bytes) {
            TStringList document;
            document.SetText(std::move(bytes));
            InsertDocComments(document, "Benchmark Team", "1.0.0.0",
                              careful ? &carefulMode : nullptr);
            outputBytes += document.Text().size();
        }));
    }
    TCarefulMode carefulMode;
    for (const std::string& file : files) {
        TStringList document;
        document.SetText(file);
        InsertDocComments(document, "Benchmark Team", "1.0.0.0", careful ? &carefulMode : nullptr);
        checksum.Add(document.Text());
    }
    const double count = Median(counts);
    const double pass = Median(passes);
    const double ratio = pass / count;
    std::printf("%zu files, %zu bytes in, %zu bytes out, %zu LF; output checksum %016llx\n",
                files.size(), inputBytes, outputBytes, lineFeeds,
                static_cast<unsigned long long>(checksum.value));
    std::printf("median of %d rounds: count of LF %.4f s (%.0f MB/s), split + %s pass + join %.4f "
                "s (%.0f MB/s)\n",
                repeats, count, static_cast<double>(inputBytes) / count / 1e6,
                careful ? "careful" : "default", pass,
                static_cast<double>(inputBytes) / pass / 1e6);
    std::printf("pass / count: %.2f (limit %.1f): %s\n", ratio, kMaxPassOverCount,
                Verdict(ratio <= kMaxPassOverCount));
    return ratio <= kMaxPassOverCount ? 0 : 1;
}

constexpr double kMaxPreciseOverDefault = 1.5;

// The rewrite of every file by a fresh rewriter of the mode, with CR LF line ends (what
// quillmark-batch writes by default): the split, the mode's plan and the rendering. Returns the
// seconds it took and adds the outputs' sizes to outputBytes.
double TimeRewrites(const std::vector<std::string>& files, TCommentMode mode,
                    std::size_t& outputBytes) {
    TFileRewriter rewriter("Benchmark Team", "1.0.0.0", mode, TLineEndMode::CrLf);
    outputBytes = 0;
    return TimeOverCopies(files, [&](std::string bytes) {
        outputBytes += rewriter.Rewrite(std::move(bytes)).output.size();
    });
}

// What a mode's rewrite of every file gives, untimed: the outputs' checksum and the files the
// mode could not read.
struct TModeOutputs {
    TChecksum checksum;
    std::size_t unreadable = 0;
};

TModeOutputs ModeOutputs(const std::vector<std::string>& files, TCommentMode mode) {
    TFileRewriter rewriter("Benchmark Team", "1.0.0.0", mode, TLineEndMode::CrLf);
    TModeOutputs outputs;
    for (const std::string& file : files) {
        const TRewrite rewrite = rewriter.Rewrite(file);
        outputs.checksum.Add(rewrite.output);
        outputs.unreadable += rewrite.unreadableLine ? 1 : 0;
    }
    return outputs;
}

// Times the precise pass against the default pass, each as TFileRewriter::Rewrite runs it, in
// alternating rounds, on one core.
int RunTreePrecise(const std::vector<std::string>& files, int repeats) {
    std::vector<double> defaults;
    std::vector<double> precises;
    std::size_t defaultBytes = 0;
    std::size_t preciseBytes = 0;
    for (int round = 0; round < repeats; ++round) {
        defaults.push_back(TimeRewrites(files, TCommentMode::Default, defaultBytes));
        precises.push_back(TimeRewrites(files, TCommentMode::Precise, preciseBytes));
    }
    const TModeOutputs defaultOutputs = ModeOutputs(files, TCommentMode::Default);
    const TModeOutputs preciseOutputs = ModeOutputs(files, TCommentMode::Precise);
    const double inputBytes = static_cast<double>(TotalBytes(files));
    const double defaultSeconds = Median(defaults);
    const double preciseSeconds = Median(precises);
    const double ratio = preciseSeconds / defaultSeconds;
    std::printf("%zu files, %.0f bytes in; default: %zu bytes out, checksum %016llx; precise: %zu "
                "bytes out, checksum %016llx, %zu files not read as Java\n",
                files.size(), inputBytes, defaultBytes,
                static_cast<unsigned long long>(defaultOutputs.checksum.value), preciseBytes,
                static_cast<unsigned long long>(preciseOutputs.checksum.value),
                preciseOutputs.unreadable);
    std::printf(
        "median of %d rounds of TFileRewriter::Rewrite (CR LF): default %.4f s (%.0f MB/s), "
        "precise %.4f s (%.0f MB/s)\n",
        repeats, defaultSeconds, inputBytes / defaultSeconds / 1e6, preciseSeconds,
        inputBytes / preciseSeconds / 1e6);
    std::printf("precise / default: %.2f (limit %.1f): %s\n", ratio, kMaxPreciseOverDefault,
                Verdict(ratio <= kMaxPreciseOverDefault));
    return ratio <= kMaxPreciseOverDefault ? 0 : 1;
}

// The names of the scans, in the order of detail::TByteScan.
constexpr const char* kScanNames[] = {"scalar", "SSSE3", "AVX2"};

// Times ReadDeclarations of every file with each scan this CPU runs, in alternating rounds, on
// one core. Every scan must read the same declarations; the fastest, which runs by default, must
// take at most the time of the scalar scan.
int RunTreeScans(const std::vector<std::string>& files, int repeats) {
    using java::detail::TByteScan;
    std::vector<TByteScan> scans;
    for (TByteScan scan : {TByteScan::Scalar, TByteScan::Ssse3, TByteScan::Avx2}) {
        if (java::detail::CanRun(scan)) {
            scans.push_back(scan);
        }
    }
    std::vector<std::vector<double>> seconds(scans.size());
    std::vector<TChecksum> checksums(scans.size());
    for (int round = 0; round < repeats; ++round) {
        for (std::size_t s = 0; s < scans.size(); ++s) {
            TChecksum checksum;
            java::TReadOptions options;
            options.byteScan = scans[s];
            seconds[s].push_back(TimeOverCopies(files, [&](std::string bytes) {
                const java::TReadResult result = java::ReadDeclarations(bytes, options);
                checksum.Add(std::to_string(result.errorLine));
                for (const java::TDeclaration& declaration : result.declarations) {
                    checksum.Add(std::to_string(declaration.start));
                }
            }));
            checksums[s] = checksum;
        }
    }
    const double inputBytes = static_cast<double>(TotalBytes(files));
    const double scalar = Median(seconds[0]);
    bool same = true;
    std::printf("%zu files, %.0f bytes; median of %d rounds of ReadDeclarations:\n", files.size(),
                inputBytes, repeats);
    for (std::size_t s = 0; s < scans.size(); ++s) {
        const double median = Median(seconds[s]);
        same = same && checksums[s].value == checksums[0].value;
        std::printf("  %-6s %.4f s (%.0f MB/s), / scalar %.2f, declarations checksum %016llx\n",
                    kScanNames[static_cast<int>(scans[s])], median, inputBytes / median / 1e6,
                    median / scalar, static_cast<unsigned long long>(checksums[s].value));
    }
    const bool fastest = Median(seconds.back()) <= scalar;
    std::printf("every scan reads alike: %s; the default scan at most the scalar one: %s\n",
                Verdict(same), Verdict(fastest));
    return same && fastest ? 0 : 1;
}

} // namespace

} // namespace quillmark::bench

int main(int argc, char** argv) {
    int repeats = 7;
    std::string tree;
    bool careful = false;
    bool precise = false;
    bool scans = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeats" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            repeats = std::atoi(argv[++i]);
        } else if (arg == "--tree" && i + 1 < argc) {
            tree = argv[++i];
        } else if (arg == "--careful") {
            careful = true;
        } else if (arg == "--precise") {
            precise = true;
        } else if (arg == "--scans") {
            scans = true;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--repeats N] [--tree FOLDER [--careful | --precise | --scans]]   "
                "(N > "
                "0, default 7)\n",
                argv[0]);
            return 2;
        }
    }
    if ((careful || precise || scans) && (tree.empty() || careful + precise + scans > 1)) {
        std::fprintf(stderr, "%s: --careful, --precise and --scans go with --tree, one of them\n",
                     argv[0]);
        return 2;
    }
    try {
        if (tree.empty()) {
            return quillmark::bench::Run(repeats);
        }
        const std::vector<std::string> files = quillmark::bench::LoadTree(tree);
        if (scans) {
            return quillmark::bench::RunTreeScans(files, repeats);
        }
        return precise ? quillmark::bench::RunTreePrecise(files, repeats)
                       : quillmark::bench::RunTree(files, repeats, careful);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rewrite_bench: %s\n", error.what());
        return 2;
    }
}
