// The doc comment skeletons the token pass writes, in the joined form (every line ends with
// CR LF), their trailing spaces included.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// A line break inside an author or version text would break the joined form of the document:
// each one (CR LF, CR or LF) becomes one space.
std::string OnOneLine(std::string_view text);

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

// A doc comment skeleton under construction, written as precise mode writes it: whole lines at
// one indentation, " *" leaders, and no line that ends in a blank.
class TSkeletonLines {
public:
    // Starts a comment at the indentation (tabs or spaces) with its "/**" and " *" lines.
    void Begin(std::string_view indent);
    // One tag line: " * @param name", or " * @return" without a text.
    void Tag(std::string_view tag, std::string_view text = {});
    // The whole comment with its " */" line; it stays valid until the next Begin.
    std::string_view Finish();

private:
    void Line(std::string_view text);

    std::string FIndent;
    std::string FText;
};

} // namespace quillmark
