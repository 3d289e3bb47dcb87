// What the save tests of both platforms share: an old and a new content, and a check that a
// save fails with a given error and message and names its file.
#pragma once

#include "platform/FileStreams.h"
#include "platform/SaveNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillmark::test {

inline const std::string kOld = "old content\r\n";
inline const std::string kNew = "new, longer content\r\nover two lines\r\n";

template <typename TError>
void ExpectSaveFails(const std::string& name, const std::string& message) {
    try {
        WriteFileBytes(name, kNew);
        ADD_FAILURE() << "the save of " << name << " succeeded";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), message);
        EXPECT_EQ(error.FileName(), name);
    }
}

// The files a save made for itself (temporary files, backups) that are left in a folder.
inline std::vector<std::string> SaveHelperFiles(const std::string& folder) {
    std::vector<std::string> found;
    std::istringstream entries(ListFolder(folder));
    for (std::string entry; entries >> entry;) {
        if (IsSaveHelperName(entry)) {
            found.push_back(entry);
        }
    }
    return found;
}

} // namespace quillmark::test
