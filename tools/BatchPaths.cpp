#include "tools/BatchPaths.h"

#include "core/run/ExcludePattern.h"
#include "core/run/FileTypeMask.h"
#include "core/run/GitQuestions.h"
#include "core/run/Rewrite.h"
#include "platform/DirSearch.h"
#include "platform/FileErrors.h"
#include "platform/Programs.h"
#include "tools/DiffColour.h"
#include "tools/StandardOutput.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quillmark::batch {

namespace {

constexpr const char* kStandardInput = "-";

void PrintError(const std::string& text) {
    const std::string line = "quillmark-batch: " + text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The name the diff gives a file of that name, as it gives a file operand: relative to the
// current folder, leading "./" left out; for an absolute one, below its folder.
std::string DiffNameOf(const std::string& name) {
    TRunFiles named;
    named.AddFile(name);
    return named.DiffNameOf(0);
}

// All of standard input; nothing when it could not be read (a folder, an I/O error), with error
// set to the system's reason.
std::optional<std::string> ReadStandardInput(int& error) {
    std::string input;
    std::array<char, 65536> buffer{};
    errno = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;) {
        input.append(buffer.data(), got);
    }
    if (std::ferror(stdin) != 0) {
        error = errno != 0 ? errno : EIO;
        return std::nullopt;
    }
    return input;
}

// The name a named file is matched by the excludes with: as given, with "/" between its
// components and without a leading "./" (nor, for an absolute one, its leading separators), so
// that the patterns meet the names a hook gives, relative to the repository's root.
std::string ExcludedName(std::string_view name) {
    std::string slashed(name);
#ifdef _WIN32
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
#endif
    std::string_view path = slashed;
    while (path.starts_with("./") || path.starts_with('/')) {
        path.remove_prefix(path.starts_with('/') ? 1 : 2);
    }
    return std::string(path);
}

// Leaves out the named files whose names the mask does not take or an exclude leaves out, as a
// walk would leave them out.
void KeepNamedFilesTheWalkWouldTake(const TBatchOptions& options, TRunFiles& files) {
    const std::vector<std::string> masks = SplitMasks(options.run.mask);
    files.KeepOnly([&](std::size_t entry) {
        if (files.Walked(entry)) {
            return true;
        }
        const std::string below = files.PlaceOf(entry).below;
        const std::string_view base = std::string_view(below).substr(below.rfind('/') + 1);
        const std::string name = ExcludedName(files.Names().Strings(entry));
        return std::any_of(masks.begin(), masks.end(),
                           [&](const std::string& mask) { return MatchesMask(mask, base); }) &&
               std::none_of(options.excludes.begin(), options.excludes.end(),
                            [&](const std::string& pattern) { return ExcludedBy(pattern, name); });
    });
}

bool Write(std::string_view bytes) {
    WriteOut(bytes);
    return FinishOut();
}

} // namespace

std::string OperandFolder(const std::string& operand) {
    if (operand == kStandardInput) {
        return ".";
    }
    TRunFiles one;
    int error = 0;
    if (ExaminePath(operand, error) == TPathKind::Folder) {
        return operand;
    }
    one.AddFile(operand);
    return one.PlaceOf(0).folder;
}

bool ReadsStandardInput(const TBatchOptions& options) {
    return options.operands.size() == 1 && options.operands.front() == kStandardInput;
}

bool TakeOperands(const TBatchOptions& options, TRunFiles& files, int& exitCode) {
    if (std::find(options.operands.begin(), options.operands.end(), kStandardInput) !=
        options.operands.end()) {
        exitCode = RefuseCommandLine("-: standard input is read only as the one operand");
        return false;
    }
    std::optional<TGitIgnores> ignores;
    if (!options.noIgnore) {
        ignores.emplace();
    }
    const std::vector<TOperandRefusal> refusals = CollectRunFiles(
        options.operands, options.run.mask, options.excludes, files, ignores ? &*ignores : nullptr);
    for (const TOperandRefusal& refusal : refusals) {
        PrintError(refusal.operand + ": " + refusal.reason);
    }
    if (!refusals.empty()) {
        exitCode = kExitRefused;
        return false;
    }
    if (options.forceExclude) {
        KeepNamedFilesTheWalkWouldTake(options, files);
    }
    if (ignores) {
        ignores->DropFrom(files, options.forceExclude);
        // Without git's answer the files it ignores cannot be told from the rest: none is taken.
        for (const TGitTimeout& timeout : ignores->Timeouts()) {
            PrintError(GitTimeoutText(timeout) +
                       " and was ended; nothing was done (--no-ignore takes every file)");
        }
        if (!ignores->Timeouts().empty()) {
            exitCode = options.check ? kExitNotAllChecked : kExitFailed;
            return false;
        }
    }
    return true;
}

void SetDefaultAuthor(TBatchOptions& options) {
    if (options.authorGiven) {
        return;
    }
    const TGitUserName git = AskGitUserName(OperandFolder(options.operands.front()));
    if (git.timeout) {
        PrintError(GitTimeoutText(*git.timeout) + " and was ended; the author is the login name");
    }
    std::string author = git.name;
    if (author.empty()) {
        author = LoginName();
    }
    if (!author.empty()) {
        options.run.author = std::move(author);
    }
}

int FilterStandardInput(const TBatchOptions& options) {
#ifdef _WIN32
    // Bytes in, bytes out: text mode would change the line ends both ways.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::string& name = options.stdinFilepath;
    if (options.list) {
        return Write(name + '\n') ? kExitDone : kExitFailed;
    }
    int error = 0;
    const std::optional<std::string> read = ReadStandardInput(error);
    if (!read) {
        PrintError(name + ": " + SystemErrorText(error));
        return options.check ? kExitNotAllChecked : kExitFailed;
    }
    const std::string& input = *read;
    TFileRewriter rewriter(options.run);
    const TRewrite rewrite = rewriter.Rewrite(input);
    if (rewrite.notText && !options.quiet) {
        // Named as a file that is not text is, and handed back as it came.
        PrintError("Skipped " + name + ": not text");
    }
    if (rewrite.unreadableLine) {
        PrintError("Cannot read " + name + " as Java: line " +
                   std::to_string(*rewrite.unreadableLine));
        // A filter that gave nothing back would empty the editor's buffer: the source goes
        // back as it came.
        if (!options.diff && !options.check) {
            Write(input);
        }
        return options.check ? kExitNotAllChecked : kExitFailed;
    }
    if (options.diff) {
        const std::string diff = rewriter.Diff(DiffNameOf(name), input, rewrite);
        const bool written = ColourDiff(options.colour) ? Write(ColouredDiff(diff)) : Write(diff);
        if (options.check) {
            return CheckExitCode(!diff.empty(), false);
        }
        return written ? kExitDone : kExitFailed;
    }
    if (options.check) {
        // As for files: the name when the source would change, and the check fails.
        if (rewrite.changed) {
            Write(name + '\n');
        }
        return CheckExitCode(rewrite.changed, false);
    }
    return Write(rewrite.changed ? rewrite.output : input) ? kExitDone : kExitFailed;
}

} // namespace quillmark::batch
