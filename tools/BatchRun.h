// One run of quillmark-batch, from the confirmation to the summary.
#pragma once

#include "BatchOptions.h"

namespace quillmark::batch {

// Lists or rewrites the tree as the options say and gives the program's exit code: 0 done,
// 1 declined or failed, 2 refused (no terminal to ask), 130 stopped with files left untouched.
int RunBatchJob(const TBatchOptions& options, int& argc, char** argv);

} // namespace quillmark::batch
