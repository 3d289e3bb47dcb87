#include "tools/BatchOptions.h"

#include "core/run/FileTypeMask.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <thread>
#include <vector>

namespace quillmark::batch {

namespace {

constexpr const char* kUsage = "usage: quillmark-batch [--type TEXT] [--author TEXT] "
                               "[--doc-version TEXT] [--yes] [--list] [--quiet] [--careful] "
                               "[--keep-line-ends] [--diff] [--jobs N] ROOT";

constexpr const char* kValueOptions[] = {"--type", "--author", "--doc-version"};

#ifdef _WIN32
constexpr std::string_view kPathSeparators = "/\\";
#else
constexpr std::string_view kPathSeparators = "/";
#endif

// The arguments after the program's name, in the reverse order the parser takes them. An
// option given as "--author=" is passed on as "--author" and an empty value, so that it gives
// an empty text instead of taking the next argument as its value.
std::vector<std::string> ParserArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        optionsEnded = optionsEnded || argument == "--";
        const auto emptyValue = [&](const char* option) {
            return argument.size() == std::string_view(option).size() + 1 &&
                   argument.starts_with(option) && argument.back() == '=';
        };
        if (!optionsEnded &&
            std::any_of(std::begin(kValueOptions), std::end(kValueOptions), emptyValue)) {
            arguments.emplace_back(argument.substr(0, argument.size() - 1));
            arguments.emplace_back();
        } else {
            arguments.emplace_back(argument);
        }
    }
    std::reverse(arguments.begin(), arguments.end());
    return arguments;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The refusal of a file type whose mask selects nothing sensible; empty when it is accepted.
std::string MaskRefusal(const std::string& type) {
    const std::string mask = ExtractMask(type);
    if (std::all_of(mask.begin(), mask.end(), Blank)) {
        return "quillmark-batch: --type gives an empty mask";
    }
    if (mask.find_first_of(kPathSeparators) != std::string::npos) {
        return "quillmark-batch: --type: a mask names files, not folders: " + mask;
    }
    return {};
}

// The refusal of a number of jobs that is no whole number of at least 1; empty when it is one.
std::string JobsRefusal(std::string& value) {
    const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (digits && value.find_first_not_of('0') != std::string::npos) {
        return {};
    }
    return "takes a whole number of at least 1, not \"" + value + "\"";
}

// Writes text to standard output and tells whether all of it got there.
bool PrintOut(const std::string& text) {
    std::cout << text << std::flush;
    if (std::cout) {
        return true;
    }
    std::cerr << "quillmark-batch: cannot write to standard output\n";
    return false;
}

} // namespace

int DefaultJobs() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode) {
    TBatchOptions options;
    CLI::App app("Inserts doc comment skeletons into every matching file under ROOT, "
                 "rewriting each file in place.",
                 "quillmark-batch");
    app.set_version_flag("--version", "quillmark-batch " QUILLMARK_VERSION);
    app.add_option("--type", options.FType,
                   "File type: a mask, or a text with the mask in parentheses")
        ->capture_default_str();
    app.add_option("--author", options.FAuthor, "Author for the class comments")
        ->capture_default_str();
    app.add_option("--doc-version", options.FVersion, "Version for the class comments")
        ->capture_default_str();
    app.add_flag("--yes", options.FYes, "Rewrite without asking");
    CLI::Option* list =
        app.add_flag("--list", options.FList,
                     "Print the files a run would rewrite, in run order, and change nothing");
    app.add_flag("--quiet", options.FQuiet, "No progress and no summary; errors are printed");
    app.add_flag("--careful", options.FCareful,
                 "Leave out every comment that would land inside a comment or a literal, or "
                 "next to a doc comment already there, so the files still compile");
    app.add_flag("--keep-line-ends", options.FKeepLineEnds,
                 "Keep each file's own line ends and add only whole lines, instead of ending "
                 "every line with CR LF; a file that would not change is not written");
    app.add_flag("--diff", options.FDiff,
                 "Print a unified diff of what the run would write, and change nothing")
        ->excludes(list);
    app.add_option("--jobs", options.FJobs, "Number of files rewritten at once")
        ->check(CLI::Validator(JobsRefusal, "N"))
        ->capture_default_str();
    app.add_option("ROOT", options.FRoot, "Root folder of the tree (an absolute path)")->required();
    try {
        std::vector<std::string> arguments = ParserArguments(argc, argv);
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        exitCode = PrintOut(app.help()) ? kExitDone : kExitFailed;
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        exitCode = PrintOut(std::string(version.what()) + '\n') ? kExitDone : kExitFailed;
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        std::cerr << "quillmark-batch: " << error.what() << '\n' << kUsage << '\n';
        exitCode = kExitRefused;
        return std::nullopt;
    }
    if (const std::string refusal = MaskRefusal(options.FType); !refusal.empty()) {
        std::cerr << refusal << '\n';
        exitCode = kExitRefused;
        return std::nullopt;
    }
    return options;
}

} // namespace quillmark::batch
