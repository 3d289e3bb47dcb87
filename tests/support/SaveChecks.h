// What the save tests of both platforms share: an old and a new content, and a check that a
// save fails with a given error and message and names its file.
#pragma once

#include "platform/FileStreams.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace quillmark::test
