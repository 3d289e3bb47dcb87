// Test names for tables of cases: each case's description, with every byte that is neither a
// letter nor a digit turned into "_", as GoogleTest wants its parameter names.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quillmark::test {

// For INSTANTIATE_TEST_SUITE_P over cases that carry their description in `what`.
struct TCaseName {
    template <typename TCase>
    std::string operator()(const ::testing::TestParamInfo<TCase>& info) const {
        std::string name = info.param.what;
        for (char& c : name) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                c = '_';
            }
        }
        return name;
    }
};

} // namespace quillmark::test
