// The doc comment skeletons the token pass writes, in the joined form (every line ends with
// CR LF), their trailing spaces included.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// An author or version text as it goes into a comment. A line break would break the joined form
// of the document: each one (CR LF, CR or LF) becomes one space. A backslash that javac takes for
// the start of a unicode escape (one preceded by an even number of backslashes and followed by
// a "u") without the four hex digits after its "u"s fails the compilation wherever it stands: it
// is written as the escape u005c after a backslash, which javac reads as that backslash. Every
// other byte stays as it is.
std::string CommentText(std::string_view text);

// The class comment with the author and the version, at column 0.
std::string ClassHeader(std::string_view author, std::string_view version);

// The field comment, an empty line first.
inline constexpr std::string_view kFieldComment = "\r\n    /**\r\n     * \r\n     */\r\n";

// A method comment under construction: the fixed head, then the lines the method's head adds
// in the order it adds them, then the last line.
class TMethodComment {
public:
    void Begin();
    void AddParameter(std::string_view name);
    void AddReturn();
    void AddException(std::string_view name);
    // The whole comment; it stays valid until the next Begin.
    std::string_view Finish();

private:
    std::string FText;
};

// A doc comment skeleton written as precise mode writes it, straight onto the end of a buffer
// (a plan's new lines): whole lines at one indentation, " *" leaders, and no line that ends in
// a blank.
class TSkeletonLines {
public:
    // Writes the comment's "/**" and " *" lines at the indentation (tabs or spaces), which must
    // outlive it.
    TSkeletonLines(std::string& lines, std::string_view indent);
    // One tag line: " * @param name", or " * @return" without a text.
    void Tag(std::string_view tag, std::string_view text = {});
    // The tag line of a type parameter: " * @param <T>".
    void TypeParameterTag(std::string_view name);
    // Writes the " */" line that ends the comment.
    void Finish();

private:
    // A fixed line after the indentation, its line end included.
    void Line(std::string_view line);

    std::string& FLines;
    std::string_view FIndent;
};

} // namespace quillmark
