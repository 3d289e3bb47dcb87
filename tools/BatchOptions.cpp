#include "BatchOptions.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace quillmark::batch {

namespace {

constexpr const char* kUsage = "usage: quillmark-batch [--type TEXT] [--author TEXT] "
                               "[--doc-version TEXT] [--yes] [--list] [--quiet] [--careful] ROOT";

} // namespace

std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode) {
    TBatchOptions options;
    CLI::App app("Inserts doc comment skeletons into every matching file under ROOT, "
                 "rewriting each file in place.",
                 "quillmark-batch");
    app.set_version_flag("--version", "quillmark-batch " QUILLMARK_VERSION);
    app.add_option("--type", options.type,
                   "File type: a mask, or a text with the mask in parentheses")
        ->capture_default_str();
    app.add_option("--author", options.author, "Author for the class comments")
        ->capture_default_str();
    app.add_option("--doc-version", options.version, "Version for the class comments")
        ->capture_default_str();
    app.add_flag("--yes", options.yes, "Rewrite without asking");
    app.add_flag("--list", options.list,
                 "Print the files a run would rewrite, in run order, and change nothing");
    app.add_flag("--quiet", options.quiet, "No progress and no summary; errors are printed");
    app.add_flag("--careful", options.careful,
                 "Leave out every comment that would land inside a comment or a literal, or "
                 "next to a doc comment already there, so the files still compile");
    app.add_option("ROOT", options.root, "Root folder of the tree (an absolute path)")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        std::cerr << "quillmark-batch: " << error.what() << '\n' << kUsage << '\n';
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}

} // namespace quillmark::batch
