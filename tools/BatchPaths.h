// The paths of a quillmark-batch run: its operands, what is left out of them, the author they
// default to, and the filter of standard input.
#pragma once

#include "core/run/RunFiles.h"
#include "tools/BatchOptions.h"

#include <string>

namespace quillmark::batch {

// The folder an operand stands for: a folder operand itself, a file operand's folder, the
// current folder for standard input ("-").
std::string OperandFolder(const std::string& operand);

// Whether the run reads standard input ("-") instead of files.
bool ReadsStandardInput(const TBatchOptions& options);

// Lists the files of the operands into files, less the excluded ones and, unless --no-ignore,
// those git ignores. Gives false, with each refused operand named on standard error and the
// exit code set, when an operand is refused: then nothing is to be written.
bool TakeOperands(const TBatchOptions& options, TRunFiles& files, int& exitCode);

// Sets the author, unless --author gave one: git's user.name for the first operand's work
// tree, else the login name, else the window's default.
void SetDefaultAuthor(TBatchOptions& options);

// Rewrites standard input to standard output (with --diff: prints its diff; with --list: its
// name; with --check: its name when it would change, and fails then), changing nothing on
// disk. Gives the exit code.
int FilterStandardInput(const TBatchOptions& options);

} // namespace quillmark::batch
