#include "core/edit/CommentTemplates.h"

#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <string>

namespace quillmark {

namespace {

constexpr std::string_view kMethodCommentHead = "    /**\r\n     * \r\n     * \r\n";
constexpr std::string_view kReturnLine = "     * @return    \r\n";
constexpr std::string_view kCommentEnd = "     */\r\n";

// A backslash as javac reads it in a unicode escape of its own, which starts no further escape.
constexpr std::string_view kEscapedBackslash = "\\u005c";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the backslash at i, one that may start a unicode escape, is followed by one or more
// "u" and then not by four hex digits.
bool UnfinishedEscapeAt(std::string_view text, std::size_t i) {
    std::size_t digits = i + 1;
    while (digits < text.size() && text[digits] == 'u') {
        ++digits;
    }
    if (digits == i + 1) {
        return false;
    }
    const std::string_view hex = text.substr(digits, 4);
    return hex.size() < 4 || !std::all_of(hex.begin(), hex.end(), IsHexDigit);
}

} // namespace

std::string CommentText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Backslashes met in a row just before i.
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLineEnd(c)) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            result += ' ';
        } else if (c == '\\' && backslashes % 2 == 0 && UnfinishedEscapeAt(text, i)) {
            result += kEscapedBackslash;
        } else {
            result += c;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return result;
}

std::string ClassHeader(std::string_view author, std::string_view version) {
    std::string header = "/**\r\n * \r\n * \r\n * @author ";
    header += CommentText(author);
    header += "\r\n * @version ";
    header += CommentText(version);
    header += "\r\n */\r\n";
    return header;
}

void TMethodComment::Begin() {
    FText.assign(kMethodCommentHead);
}

void TMethodComment::AddParameter(std::string_view name) {
    FText += "     * @param     ";
    FText += name;
    FText += " \r\n";
}

void TMethodComment::AddReturn() {
    FText += kReturnLine;
}

void TMethodComment::AddException(std::string_view name) {
    FText += "     * @exception ";
    FText += name;
    FText += "\r\n     *              \r\n";
}

std::string_view TMethodComment::Finish() {
    FText += kCommentEnd;
    return FText;
}

TSkeletonLines::TSkeletonLines(std::string& lines, std::string_view indent)
    : FLines(lines), FIndent(indent) {
    Line("/**\r\n");
    Line(" *\r\n");
}

void TSkeletonLines::Tag(std::string_view tag, std::string_view text) {
    FLines += FIndent;
    FLines += " * ";
    FLines += tag;
    if (!text.empty()) {
        FLines += ' ';
        FLines += text;
        // Only a text (an author's, a version's) can end in blanks, and the tag comes before
        // it: the blanks taken off are the text's own.
        while (IsBlank(FLines.back())) {
            FLines.pop_back();
        }
    }
    FLines += kCrLf;
}

void TSkeletonLines::TypeParameterTag(std::string_view name) {
    FLines += FIndent;
    FLines += " * @param <";
    FLines += name;
    FLines += ">\r\n";
}

void TSkeletonLines::Finish() {
    Line(" */\r\n");
}

void TSkeletonLines::Line(std::string_view line) {
    FLines += FIndent;
    FLines += line;
}

} // namespace quillmark
