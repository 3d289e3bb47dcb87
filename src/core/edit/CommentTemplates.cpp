#include "core/edit/CommentTemplates.h"

#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <string>

namespace quillmark {

namespace {

constexpr std::string_view kMethodCommentHead = "    /**\r\n     * \r\n     * \r\n";
constexpr std::string_view kReturnLine = "     * @return    \r\n";
constexpr std::string_view kCommentEnd = "     */\r\n";

} // namespace

std::string OnOneLine(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLineEnd(text[i])) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            result += ' ';
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string ClassHeader(std::string_view author, std::string_view version) {
    std::string header = "/**\r\n * \r\n * \r\n * @author ";
    header += OnOneLine(author);
    header += "\r\n * @version ";
    header += OnOneLine(version);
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
