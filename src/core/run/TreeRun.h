// The drivers of the runs that write nothing: the list of the files a run would rewrite and the
// diff of what it would write, on the calling thread. The companion's --list and --diff use
// them, and the window's preview worker (TDiffThread) the diff of a list it has made.
#pragma once

#include "core/run/FileListPolicy.h"
#include "core/run/Rewrite.h"
#include "core/run/RunFiles.h"
#include "core/run/RunSettings.h"
#include "core/text/TStringList.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillmark {

// The files a run with the settings would rewrite, in run order: those of the root's tree that
// the mask takes, less those git ignores (DropIgnoredFiles); the folders that could not be read
// go to notRead, if given.
void ListTree(const TRunSettings& settings, TStringList& files, TFoldersNotRead* notRead = nullptr);

// A listed file's name as the diff names it: relative to the root the list was built from
// (every listed name begins with it and a separator), with / between its components.
std::string DiffName(std::string_view fileName, std::size_t rootLength);

// The diff of a whole run, file by file in list order: each file's name and diff (empty when it
// would not change, when it is not text, when precise mode could not read it as Java, or when
// its name was shown already) go to sink, which gives false to end the run there. A file is
// shown under the name the save writes: a link's target below the root, the link's own name when
// the target lies outside it. Each hard link of a file is a name of its own and shows the
// change, since the save changes the file under all of them. Writes no file. A file that cannot
// be opened or read ends the run with its failure, thrown; with the settings' goOnAfterFailure
// it goes to sink as the file's failure instead, and the run goes on.
using TDiffSink = std::function<bool(std::string_view fileName, const TFileDiff&)>;
void DiffTree(const TRunSettings& settings, const TDiffSink& sink);
// The same, and the folders that could not be read go to notRead before the first file's diff.
void DiffTree(const TRunSettings& settings, TFoldersNotRead* notRead, const TDiffSink& sink);
// The same over files listed already, each diff naming its file as DiffNameOf does.
void DiffFiles(const TRunSettings& settings, const TRunFiles& files,
               const std::function<bool(std::string_view fileName, const TFileDiff&)>& sink);

// The same over a list already made with ListTree, from the same settings. Before each file,
// next gets its index in the list and gives false to end the run there.
void DiffFiles(const TRunSettings& settings, const TStringList& files,
               const std::function<bool(std::size_t entry)>& next,
               const std::function<bool(std::string_view fileName, const TFileDiff&)>& sink);

} // namespace quillmark
