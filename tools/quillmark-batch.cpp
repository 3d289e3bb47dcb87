// quillmark-batch: the whole job of the window, from a terminal.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv) {
    quillmark::OpenClosedStandardDescriptors();
    int exitCode = 0;
    const auto options = quillmark::batch::ParseBatchOptions(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    return quillmark::batch::RunBatchJob(*options);
}
