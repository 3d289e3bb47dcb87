// The coarse pass over one text, and the blocks it inserts, as the pass's tests and careful
// mode's tests take them.
#pragma once

#include "core/coarse/CommentPass.h"
#include "core/text/TStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::test {

// The blocks the pass inserts, as whole lines ending in CR LF.
inline std::string Header(const std::string& author = "Dev", const std::string& version = "1") {
    return "/**\r\n * \r\n * \r\n * @author " + author + "\r\n * @version " + version +
           "\r\n */\r\n";
}
inline const std::string kField = "\r\n    /**\r\n     * \r\n     */\r\n";
inline std::string Method(const std::vector<std::string>& params, bool withReturn,
                          const std::vector<std::string>& exceptions = {}) {
    std::string text = "    /**\r\n     * \r\n     * \r\n";
    for (const auto& p : params) {
        text += "     * @param     " + p + " \r\n";
    }
    if (withReturn) {
        text += "     * @return    \r\n";
    }
    for (const auto& e : exceptions) {
        text += "     * @exception " + e + "\r\n     *              \r\n";
    }
    return text + "     */\r\n";
}

inline std::string Pass(const std::string& text, const std::string& author = "Dev",
                        const std::string& version = "1", TInsertionFilter* filter = nullptr) {
    TStringList document;
    document.SetText(text);
    InsertDocComments(document, author, version, filter);
    return document.Text();
}

// The output is in joined form, and every line of the input is still there, in order, as a
// whole line.
inline ::testing::AssertionResult KeepsEveryLine(const std::string& input,
                                                 const std::string& output) {
    TStringList original;
    original.SetText(input);
    TStringList split;
    split.SetText(output);
    if (split.Text() != output) {
        return ::testing::AssertionFailure() << "not in joined form";
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < split.Count() && next < original.Count(); ++i) {
        if (split.Strings(i) == original.Strings(next)) {
            ++next;
        }
    }
    if (next != original.Count()) {
        return ::testing::AssertionFailure() << "lost a line of\n" << input;
    }
    return ::testing::AssertionSuccess();
}

} // namespace quillmark::test
