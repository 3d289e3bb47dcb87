// The files of a run named by operands, as a command line gives them: folders, each walked as
// the window walks its root, and files named themselves, mixed, relative or absolute.
#pragma once

#include "core/run/FileListPolicy.h"
#include "core/text/TStringList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmark {

class TGitIgnores;

// The files in run order, each by the name it was reached by: a folder operand's files are
// named by the operand as given (without trailing separators), a separator and their path
// below it, as find names them ("." gives "./A.java"); a file operand by the operand itself.
class TRunFiles {
public:
    // Where a listed file was reached, and how the other programs that look at it name it.
    struct TPlace {
        // The folder that the file's name is relative to ("." for a bare file name; "/" for
        // the POSIX root).
        std::string folder;
        // The file's path below that folder, with "/" between its components.
        std::string below;
    };

    const TStringList& Names() const { return FNames; }
    std::size_t Count() const { return FNames.Count(); }

    // Appends the files a walk of the folder operand found (folder as the walk was given it:
    // trailing separators dropped, "" for "/"), and gives their number; a file already listed,
    // under this name or another that leads to it through links or "." and ".." ("src/A.java",
    // "./src/A.java", "link/A.java"), is left out. keep, when given, is asked with
    // each file's path below the folder.
    std::size_t AddFolder(std::string_view folder, const TStringList& files,
                          const std::function<bool(std::string_view below)>& keep);
    // Appends a file operand, unless it is listed already (under any name, as above).
    void AddFile(std::string_view name);

    // The root of the walked tree the file belongs to, as its name spells it ("" for "/"), as
    // the save takes it; nothing for a file operand.
    std::optional<std::string_view> RootOf(std::size_t entry) const;
    // Whether the file was reached by walking a folder.
    bool Walked(std::size_t entry) const { return FOperands[FOperandOf[entry]].walked; }
    // The entry's folder and path below it.
    TPlace PlaceOf(std::size_t entry) const;
    // The name a diff gives the file, with "/" between components: for an absolute operand,
    // or a relative one out of the current folder (".."), its path below the operand's folder
    // (so the diff applies there), for a relative one the name relative to the current folder,
    // with leading "./" left out and a folder link below it resolved.
    std::string DiffNameOf(std::size_t entry) const;

    // Keeps only the entries for which keep gives true, in order.
    void KeepOnly(const std::function<bool(std::size_t entry)>& keep);

    // The folders below the folder operands that could not be read, in the order the walks met
    // them, each with the system's reason.
    const TFoldersNotRead& FoldersNotRead() const { return FFoldersNotRead; }
    TFoldersNotRead& FoldersNotRead() { return FFoldersNotRead; }

private:
    struct TOperand {
        std::string folder;
        bool walked = false;
        // The folder with every link on it resolved and a separator after it; empty when it
        // does not resolve.
        std::string resolved;
    };
    void Append(std::string_view name, std::uint32_t operand);
    // The path name leads to, by which a file is listed once.
    std::string PathOf(std::string_view name, const TOperand& operand) const;

    TStringList FNames;
    std::vector<TOperand> FOperands;
    std::vector<std::uint32_t> FOperandOf;
    std::unordered_set<std::string> FSeen;
    TFoldersNotRead FFoldersNotRead;
};

// The name of a refused operand and the reason ("No such file or directory").
struct TOperandRefusal {
    std::string operand;
    std::string reason;
};

// Lists the files of every operand in order into files, which it empties first: a folder's
// files whose names match the mask (as the window's list takes them), less those below it that
// one of excludes leaves out (see ExcludedBy); a file whatever its name. Gives the operands it
// refuses (missing, unreachable, neither a folder nor a regular file), in order. ignores, when
// given, is asked about each folder operand before it is walked, so that git answers while the
// walk runs.
std::vector<TOperandRefusal> CollectRunFiles(const std::vector<std::string>& operands,
                                             const std::string& mask,
                                             const std::vector<std::string>& excludes,
                                             TRunFiles& files, TGitIgnores* ignores = nullptr);

} // namespace quillmark
