#include "core/precise/CommentCompletion.h"

#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quillmark {

namespace {

using java::TDeclaration;
using java::TDeclarationKind;

bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// A blank within a line: a space or a tab.
bool IsLineBlank(char c) {
    return c == ' ' || c == '\t';
}

// A block tag at the start of a line's content: "@param x text" gives "param" and "x". The
// argument is read for the kinds whose tags name something: @param, and @throws or @exception.
struct TBlockTag {
    enum class TKind : std::uint8_t { Param, Return, Throws, Other };
    std::string_view name;
    TKind kind = TKind::Other;
    std::string_view argument;
};

TBlockTag::TKind KindOfTag(std::string_view name) {
    using TKind = TBlockTag::TKind;
    switch (name.size()) {
    case 5:
        return name == "param" ? TKind::Param : TKind::Other;
    case 6:
        return name == "return" ? TKind::Return : name == "throws" ? TKind::Throws : TKind::Other;
    case 9:
        return name == "exception" ? TKind::Throws : TKind::Other;
    default:
        return TKind::Other;
    }
}

// The name that text begins with, as javac reads a tag's argument: a Java identifier, dotted
// when qualified ("x" of "x, the x", "java.io.IOException" of "java.io.IOException:").
std::size_t NameLength(std::string_view text, bool qualified) {
    std::size_t at = 0;
    while (at < text.size() && (IsNamePart(text[at]) || (qualified && text[at] == '.'))) {
        ++at;
    }
    return at;
}

// The argument of a @param tag ("x", or "<T>" for a type parameter) or of a @throws tag (the
// type as written) at the start of text; what follows the name is its description.
std::string_view ArgumentOf(std::string_view text, TBlockTag::TKind kind) {
    if (kind == TBlockTag::TKind::Param && text.starts_with('<')) {
        const std::size_t name = 1 + NameLength(text.substr(1), false);
        return text.substr(0, name < text.size() && text[name] == '>' ? name + 1 : name);
    }
    return text.substr(0, NameLength(text, kind == TBlockTag::TKind::Throws));
}

// The block tag that text begins with: a line's content, or the text from a line's "@" on (the
// name ends at a blank or a line end, and the argument is on the tag's line).
std::optional<TBlockTag> BlockTagOf(std::string_view text) {
    if (text.size() < 2 || text[0] != '@' || !IsNameStart(text[1])) {
        return std::nullopt;
    }
    std::size_t at = 1;
    while (at < text.size() && !IsBlank(text[at])) {
        ++at;
    }
    TBlockTag tag;
    tag.name = text.substr(1, at - 1);
    tag.kind = KindOfTag(tag.name);
    if (tag.kind != TBlockTag::TKind::Param && tag.kind != TBlockTag::TKind::Throws) {
        return tag;
    }
    while (at < text.size() && IsLineBlank(text[at])) {
        ++at;
    }
    tag.argument = ArgumentOf(text.substr(at), tag.kind);
    return tag;
}

// The name of the inline tag whose "@" is at offset at: "code" of "{@code x}".
std::string_view InlineTagName(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && IsNamePart(text[end])) {
        ++end;
    }
    return text.substr(at + 1, end - at - 1);
}

// Where the blanks that text[0, at) ends with begin.
std::size_t PastBlanksBefore(std::string_view text, std::size_t at) {
    while (at > 0 && IsLineBlank(text[at - 1])) {
        --at;
    }
    return at;
}

// Where the stars and blanks that text[0, at) ends with on its line begin.
std::size_t PastStarsBefore(std::string_view text, std::size_t at) {
    while (at > 0 && (IsLineBlank(text[at - 1]) || text[at - 1] == '*')) {
        --at;
    }
    return at;
}

bool StartsLine(std::string_view text, std::size_t at) {
    return at == 0 || IsLineEnd(text[at - 1]);
}

// Whether the "@" at offset at of a block comment begins its line's content, as ReadCommentLine
// splits the line: nothing but blanks before it since the "/**" that ends at afterOpening, or
// since the line's start with at most one "*" among them.
bool BeginsBlockContent(std::string_view text, std::size_t at, std::size_t afterOpening) {
    std::size_t i = PastBlanksBefore(text, at);
    if (i == afterOpening) {
        return true;
    }
    if (i > 0 && text[i - 1] == '*') {
        i = PastBlanksBefore(text, i - 1);
    }
    return StartsLine(text, i);
}

// The same for a line of a Markdown run: nothing but blanks around its "///".
bool BeginsRunContent(std::string_view text, std::size_t at) {
    const std::size_t i = PastBlanksBefore(text, at);
    return i >= 3 && text.substr(i - 3, 3) == "///" &&
           StartsLine(text, PastBlanksBefore(text, i - 3));
}

// Whether text holds word at offset at, ASCII letters in any case (word in lower case).
bool HoldsNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - std::min(at, text.size()) < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
            return false;
        }
    }
    return true;
}

// The offset of the first "<" in [from, to) that begins tag ("<pre" or "</pre") followed by a
// blank or a ">", or to.
std::size_t FindHtmlTag(std::string_view text, std::size_t from, std::size_t to,
                        std::string_view tag) {
    while (from < to) {
        const void* found = std::memchr(text.data() + from, '<', to - from);
        if (found == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::size_t past = at + tag.size();
        if (past < to && HoldsNoCase(text, at, tag) && (text[past] == '>' || IsBlank(text[past]))) {
            return at;
        }
        from = at + 1;
    }
    return to;
}

// Just past the "}" that closes the inline tag whose "{" is at open, its braces balanced, or
// to when none does before it.
std::size_t PastInlineTag(std::string_view text, std::size_t open, std::size_t to) {
    std::size_t depth = 0;
    for (std::size_t at = open; at < to; ++at) {
        depth += text[at] == '{' ? 1 : 0;
        if (text[at] == '}' && --depth == 0) {
            return at + 1;
        }
    }
    return to;
}

// Goes over the "@"s of a comment's bytes [from, to) and calls found(at, inlineTag) for each
// that begins a block tag (begins(at): it begins its line's content) or an inline tag ("{@").
// The bytes of code are passed over, so that an "@" at a line's start there is no tag: an
// inline tag's (braces balanced across lines, as javac reads it; one that never closes runs
// to the end) and those of a <pre> element (one that never closes is no code).
template <class TBegins, class TFound>
void ScanTags(std::string_view text, std::size_t from, std::size_t to, TBegins begins,
              TFound found) {
    std::size_t pre = FindHtmlTag(text, from, to, "<pre");
    for (std::size_t at = from; at < to;) {
        const void* sign = std::memchr(text.data() + at, '@', to - at);
        const std::size_t next =
            sign == nullptr
                ? to
                : static_cast<std::size_t>(static_cast<const char*>(sign) - text.data());
        if (pre < next) {
            const std::size_t close = FindHtmlTag(text, pre, to, "</pre");
            at = close < to ? close : pre + 1;
            pre = close < to ? FindHtmlTag(text, close, to, "<pre") : to;
            continue;
        }
        if (next == to) {
            break;
        }
        if (next > from && text[next - 1] == '{') {
            found(next, true);
            at = PastInlineTag(text, next - 1, to);
            if (pre < at) {
                pre = FindHtmlTag(text, at, to, "<pre");
            }
            continue;
        }
        if (begins(next)) {
            found(next, false);
        }
        at = next + 1;
    }
}

// One line of a comment: where it starts and where the next begins, its prefix (indentation
// and leader, with the blanks after the leader), the text after it and the block tag that text
// begins with. For a tag line, tagEnd is just past the tag's last line of text.
struct TCommentLine {
    std::size_t start = 0;
    std::size_t next = 0;
    std::string_view prefix;
    std::string_view content;
    std::optional<TBlockTag> tag;
    std::size_t tagEnd = 0;
};

// Reads the line of a comment that begins at start into line: its prefix and its content. The
// leader is "/**" on a block comment's first line, "*" on its others (not the "*/" that closes
// it) and "///" in a Markdown run. The content ends at the line's end, or at limit when that
// comes first: the stars and "*/" of a comment that closes after its last text.
void ReadCommentLine(std::string_view text, std::size_t start, std::string_view leader,
                     TCommentLine& line, std::size_t limit = std::string_view::npos) {
    const std::size_t lineEnd = LineEndFrom(text, start);
    const std::size_t end = std::min(lineEnd, limit);
    const auto pastBlanks = [&](std::size_t at) {
        while (at < end && IsBlank(text[at])) {
            ++at;
        }
        return at;
    };
    std::size_t at = pastBlanks(start);
    const std::string_view rest(text.data() + at, end - at);
    if (rest.starts_with(leader) && !rest.starts_with("*/")) {
        at = pastBlanks(at + leader.size());
    }
    std::size_t contentEnd = end;
    while (contentEnd > at && IsBlank(text[contentEnd - 1])) {
        --contentEnd;
    }
    line.start = start;
    line.next = PastLineEnd(text, lineEnd);
    line.prefix = std::string_view(text.data() + start, at - start);
    line.content = std::string_view(text.data() + at, contentEnd - at);
    line.tag.reset();
}

// The notes that belong to a comment's description: the tags of its summary come after them.
bool IsNoteTag(std::string_view name) {
    return name == "apiNote" || name == "implSpec" || name == "implNote";
}

// The tags of a type's comment that a missing @param follows.
bool IsAuthorTag(std::string_view name) {
    return name == "author" || name == "version";
}

// A tag the declaration asks for: its kind and the name it is for (a type parameter's without
// the angle brackets its tag puts around it), and the kind of block tag that names it. The
// kinds are in the order of the tags; a type parameter's tag is a @param, of the first group.
struct TWantedTag {
    enum class TKind : std::uint8_t { TypeParameter, Param, Return, Throws } kind;
    std::string_view name;
    TBlockTag::TKind tagKind;
};

std::string_view SimpleName(std::string_view type) {
    const std::size_t dot = type.rfind('.');
    return dot == std::string_view::npos ? type : type.substr(dot + 1);
}

// "<" name ">".
bool IsBracketed(std::string_view argument, std::string_view name) {
    return argument.size() == name.size() + 2 && argument.front() == '<' &&
           argument.back() == '>' && argument.substr(1, name.size()) == name;
}

bool Names(const TWantedTag& wanted, const TBlockTag& tag) {
    if (wanted.tagKind != tag.kind) {
        return false;
    }
    switch (wanted.kind) {
    case TWantedTag::TKind::TypeParameter:
        return IsBracketed(tag.argument, wanted.name);
    case TWantedTag::TKind::Param:
        return tag.argument == wanted.name;
    case TWantedTag::TKind::Return:
        return true;
    case TWantedTag::TKind::Throws:
        return tag.argument == wanted.name || SimpleName(tag.argument) == SimpleName(wanted.name);
    }
    return false;
}

// Appends the line of a wanted tag, after prefix: "@param <T>", "@param x", "@return" or
// "@throws E".
void AppendTagLine(std::string& lines, std::string_view prefix, const TWantedTag& wanted) {
    // Before the name, by kind in the order of TWantedTag::TKind.
    constexpr std::string_view kLeads[] = {"@param <", "@param ", "@return", "@throws "};
    lines += prefix;
    lines += kLeads[static_cast<std::size_t>(wanted.kind)];
    lines += wanted.name;
    if (wanted.kind == TWantedTag::TKind::TypeParameter) {
        lines += '>';
    }
    lines += kCrLf;
}

bool IsType(TDeclarationKind kind) {
    return kind == TDeclarationKind::Class || kind == TDeclarationKind::Interface ||
           kind == TDeclarationKind::Enum || kind == TDeclarationKind::Record ||
           kind == TDeclarationKind::AnnotationType;
}

// The tags the declaration asks for, in their order; they name its own strings.
void WantedTags(const TDeclaration& declaration, std::vector<TWantedTag>& wanted) {
    using TKind = TWantedTag::TKind;
    using TTagKind = TBlockTag::TKind;
    wanted.clear();
    const bool callable = declaration.kind == TDeclarationKind::Method ||
                          declaration.kind == TDeclarationKind::Constructor;
    if (callable || IsType(declaration.kind)) {
        for (const std::string& name : declaration.typeParameters) {
            wanted.push_back({TKind::TypeParameter, name, TTagKind::Param});
        }
    }
    if (callable || declaration.kind == TDeclarationKind::Record) {
        for (const std::string& name : declaration.parameters) {
            wanted.push_back({TKind::Param, name, TTagKind::Param});
        }
    }
    if ((declaration.kind == TDeclarationKind::Method && !declaration.returnsVoid) ||
        declaration.kind == TDeclarationKind::AnnotationElement) {
        wanted.push_back({TKind::Return, {}, TTagKind::Return});
    }
    if (callable) {
        for (const std::string& thrown : declaration.thrown) {
            wanted.push_back({TKind::Throws, thrown, TTagKind::Throws});
        }
    }
}

// The index of the first wanted tag that a block tag names, or wanted.size().
std::size_t NamedTag(const std::vector<TWantedTag>& wanted, const TBlockTag& tag) {
    std::size_t w = 0;
    while (w < wanted.size() && !Names(wanted[w], tag)) {
        ++w;
    }
    return w;
}

// The index of the wanted @return, or wanted.size().
std::size_t WantedReturn(const std::vector<TWantedTag>& wanted) {
    std::size_t w = 0;
    while (w < wanted.size() && wanted[w].kind != TWantedTag::TKind::Return) {
        ++w;
    }
    return w;
}

// What the inline tags of a comment give: {@return} stands for its @return (javac counts one
// anywhere, so a @return beside it would be one too many), and {@inheritDoc} anywhere inherits
// what is missing.
struct TInlineTags {
    bool returns = false;
    bool inheritsDoc = false;
};

void NoteInlineTag(std::string_view name, TInlineTags& inlineTags) {
    inlineTags.returns = inlineTags.returns || name == "return";
    inlineTags.inheritsDoc = inlineTags.inheritsDoc || name == "inheritDoc";
}

// A doc comment read into lines (into a buffer of the caller's), with its tags and where new
// ones may go.
class TCommentShape {
public:
    TCommentShape(std::string_view text, java::TSpan span, std::vector<TCommentLine>& lines)
        : FText(text), FSpan(span), FLines(lines) {
        FLines.clear();
        FMarkdown = text.substr(span.start).starts_with("///");
        FFirstLine = LineStartAt(text, span.start);
        // A block comment is read by its bytes: one whose "/**" or "*/" is spelled with unicode
        // escapes would be cut inside an escape, so no line of it is written again.
        FUsable = AllBlank(text.substr(FFirstLine, span.start - FFirstLine)) &&
                  (FMarkdown ||
                   (text.substr(span.start, 3) == "/**" && text.substr(span.end - 2, 2) == "*/"));
        FMarkdown ? ReadRun() : ReadBlock();
        MarkTagEnds();
    }

    // Whether the comment's shape leaves whole lines where tags can go.
    bool Usable() const { return FUsable; }
    // The comment ends on the line it begins on.
    bool OneLine() const { return FOneLine; }
    const std::vector<TCommentLine>& Lines() const { return FLines; }
    const TInlineTags& InlineTags() const { return FInlineTags; }
    // Where a tag goes that follows every line of the comment: before the closing line, after a
    // Markdown run, or after the closing line when text comes before its "*/".
    std::size_t End() const { return FEnd; }
    // Text comes before the "*/" on its line: the tags that go at End() are put in by writing
    // that line again (AppendClosingText), the tag lines after it and the "*/" on a line of its
    // own (AppendClose), in place of the lines [ClosingLine(), End()).
    bool SplitsClosing() const { return FSplitsClosing; }
    std::size_t ClosingLine() const { return FClosingLine; }
    std::size_t FirstLine() const { return FFirstLine; }

    // The closing line up to the end of its text, with no stars before the "*/".
    void AppendClosingText(std::string& block) const {
        const std::string_view content = FLines.back().content;
        block +=
            FText.substr(FClosingLine, static_cast<std::size_t>(content.data() - FText.data()) +
                                           content.size() - FClosingLine);
        block += kCrLf;
    }

    // The line that ends the comment after its tags: " */" at the comment's indentation.
    void AppendClose(std::string& block) const {
        block += Indent();
        block += " */";
        block += kCrLf;
    }

    // A one-line comment as the same comment on lines of its own: "/**", its text after " * "
    // unless it has none (stars before the "*/" are none), and " */".
    void AppendRelaid(std::string& block) const {
        const std::string_view indent = Indent();
        block += indent;
        block += "/**";
        block += kCrLf;
        if (const std::string_view inner = FLines.front().content; !inner.empty()) {
            block += indent;
            block += " * ";
            block += inner;
            block += kCrLf;
        }
        AppendClose(block);
    }

    // The prefix new lines take: that of the last tag line, else of the last line of text,
    // else one made from the closing line's indentation; always with a blank after its leader.
    void Prefix(std::string& prefix) const {
        const TCommentLine* chosen = nullptr;
        for (auto line = FLines.rbegin(); line != FLines.rend(); ++line) {
            const bool opening = !FMarkdown && line->start == FFirstLine;
            if (opening || line->content.empty()) {
                continue;
            }
            if (line->tag) {
                chosen = &*line;
                break;
            }
            if (chosen == nullptr) {
                chosen = &*line;
            }
        }
        if (chosen != nullptr) {
            prefix.assign(chosen->prefix);
        } else if (FMarkdown) {
            prefix.assign(FLines.front().prefix);
        } else {
            // The closing line's blanks before its first star.
            std::size_t star = FEnd;
            while (IsLineBlank(FText[star])) {
                ++star;
            }
            prefix.assign(FText.substr(FEnd, star - FEnd));
            prefix += '*';
        }
        if (!prefix.empty() && (prefix.back() == '*' || prefix.back() == '/')) {
            prefix += ' ';
        }
    }

    // The indentation of the comment's first line.
    std::string_view Indent() const { return FText.substr(FFirstLine, FSpan.start - FFirstLine); }

private:
    void ReadRun() {
        for (std::size_t line = FFirstLine; line < FSpan.end;) {
            Add(line, "///");
            line = FLines.back().next;
        }
        FEnd = FLines.empty() ? FSpan.end : FLines.back().next;
        // A fenced code block ("```" or "~~~" and the line that closes it with at least as
        // many) is code: its lines hold no tags. The stretches between are read for tags.
        std::size_t stretch = 0;
        std::string_view fence;
        for (std::size_t i = 0; i < FLines.size(); ++i) {
            const std::string_view content = FLines[i].content;
            const std::size_t marks =
                std::min(content.find_first_not_of(content.substr(0, 1)), content.size());
            const bool fenceLine = marks >= 3 && (content[0] == '`' || content[0] == '~');
            if (fence.empty() && fenceLine) {
                ReadTags(FLines[stretch].start, FLines[i].start, true);
                fence = content.substr(0, marks);
            } else if (!fence.empty() && fenceLine && content[0] == fence[0] &&
                       marks >= fence.size() && marks == content.size()) {
                fence = {};
                stretch = i + 1;
            }
        }
        if (fence.empty() && stretch < FLines.size()) {
            ReadTags(FLines[stretch].start, FEnd, true);
        }
    }

    void ReadBlock() {
        const std::size_t close = FSpan.end - 2;
        FClosingLine = LineStartAt(FText, close);
        // The stars right before the "*/" are not text.
        const std::size_t stars = std::max(PastStarsBefore(FText, close), FSpan.start + 3);
        // A closing line written again must hold nothing after the "*/".
        const std::size_t afterClose = LineEndFrom(FText, FSpan.end);
        FUsable = FUsable && AllBlank(FText.substr(FSpan.end, afterClose - FSpan.end));
        if (FClosingLine == FFirstLine) {
            FOneLine = true;
            Add(FFirstLine, "/**", stars);
            FEnd = PastLineEnd(FText, afterClose);
        } else {
            // The first line's leader is the "/**", with only blanks before it.
            Add(FFirstLine, "/**");
            for (std::size_t line = FLines.back().next; line < FClosingLine;) {
                Add(line, "*");
                line = FLines.back().next;
            }
            // A closing line with nothing but stars and blanks before the "*/" (" */", "**/",
            // a banner's bottom) is no line of text: new tags go before it.
            Add(FClosingLine, "*", stars);
            FEnd = FClosingLine;
            if (FLines.back().content.empty()) {
                FLines.pop_back();
            } else {
                FSplitsClosing = true;
                FEnd = FLines.back().next;
            }
        }
        ReadTags(FSpan.start + 3, close, false);
    }

    void Add(std::size_t start, std::string_view leader,
             std::size_t limit = std::string_view::npos) {
        ReadCommentLine(FText, start, leader, FLines.emplace_back(), limit);
    }

    // Gives the lines whose content begins in [from, to) with a block tag their tags, and notes
    // the inline tags there, as ScanTags finds them.
    void ReadTags(std::size_t from, std::size_t to, bool markdown) {
        std::size_t line = 0;
        const std::size_t afterOpening = FSpan.start + 3;
        ScanTags(
            FText, from, to,
            [&](std::size_t at) {
                return markdown ? BeginsRunContent(FText, at)
                                : BeginsBlockContent(FText, at, afterOpening);
            },
            [&](std::size_t at, bool inlineTag) {
                if (inlineTag) {
                    NoteInlineTag(InlineTagName(FText, at), FInlineTags);
                    return;
                }
                while (line < FLines.size() && FLines[line].next <= at) {
                    ++line;
                }
                // The tag begins the line's content, but for a line that also holds text
                // before the "/**" (a comment that is not completed, only read).
                if (line < FLines.size()) {
                    const std::string_view content = FLines[line].content;
                    const std::size_t end =
                        static_cast<std::size_t>(content.data() - FText.data()) + content.size();
                    FLines[line].tag = BlockTagOf(FText.substr(at, std::max(end, at) - at));
                }
            });
    }

    // A tag's text ends with the last line that holds any before the next tag.
    void MarkTagEnds() {
        const TCommentLine* lastText = nullptr;
        for (auto line = FLines.rbegin(); line != FLines.rend(); ++line) {
            if (line->tag) {
                line->tagEnd = (lastText != nullptr ? *lastText : *line).next;
                lastText = nullptr;
            } else if (lastText == nullptr && !line->content.empty()) {
                lastText = &*line;
            }
        }
    }

    std::string_view FText;
    java::TSpan FSpan;
    std::vector<TCommentLine>& FLines;
    TInlineTags FInlineTags;
    bool FMarkdown = false;
    bool FUsable = false;
    bool FOneLine = false;
    bool FSplitsClosing = false;
    std::size_t FFirstLine = 0;
    std::size_t FClosingLine = 0;
    std::size_t FEnd = 0;
};

// Most doc comments already hold every tag their declaration asks for. For a block comment of
// several lines this tells so after looking only at its "@"s (found as TCommentShape finds
// them) and gives the number of its stale @param tags; for any other comment, or when a tag is
// missing, nothing, and the comment is read whole. present is a buffer for the tags found.
std::optional<std::uint64_t> StaleTagsOfCompleteComment(std::string_view text, java::TSpan span,
                                                        const std::vector<TWantedTag>& wanted,
                                                        std::vector<std::uint8_t>& present) {
    if (!text.substr(span.start).starts_with("/**")) {
        return std::nullopt;
    }
    // Nothing but blanks before "/**" and nothing but stars and blanks before "*/" on their
    // lines, which differ: a "*/" on the first line has the "/**" before it.
    const std::size_t closeLine = PastStarsBefore(text, span.end - 2);
    if (!StartsLine(text, PastBlanksBefore(text, span.start)) || !StartsLine(text, closeLine) ||
        closeLine <= span.start) {
        return std::nullopt;
    }
    std::size_t missing = wanted.size();
    present.assign(wanted.size(), 0);
    const auto mark = [&](std::size_t w) {
        missing -= present[w] ? 0 : 1;
        present[w] = 1;
    };
    std::uint64_t stale = 0;
    const std::size_t afterOpening = span.start + 3;
    ScanTags(
        text, afterOpening, closeLine,
        [&](std::size_t at) { return BeginsBlockContent(text, at, afterOpening); },
        [&](std::size_t at, bool inlineTag) {
            if (inlineTag) {
                TInlineTags inlineTags;
                NoteInlineTag(InlineTagName(text, at), inlineTags);
                if (const std::size_t w = WantedReturn(wanted);
                    inlineTags.returns && w < wanted.size()) {
                    mark(w);
                }
                return;
            }
            const std::optional<TBlockTag> tag =
                BlockTagOf(text.substr(at, LineEndFrom(text, at) - at));
            if (!tag) {
                return;
            }
            if (const std::size_t w = NamedTag(wanted, *tag); w < wanted.size()) {
                mark(w);
            } else if (tag->kind == TBlockTag::TKind::Param) {
                ++stale;
            }
        });
    if (missing > 0) {
        return std::nullopt;
    }
    return stale;
}

// A missing tag and where its line goes; at one place, lines go in the order of the wanted tags.
struct TNewLine {
    std::size_t at = 0;
    std::size_t wanted = 0;
};

// Each tag line of the order's kinds with its place in the order: twice the index of the
// wanted tag it names. One that names none of them (a stale @param, the @throws of an
// unchecked exception) stands at the end of its group, at the odd place there.
struct TPlacedTag {
    std::size_t line;
    std::size_t place;
};

// The buffers of a completion, reused from one comment to the next.
struct TCompletionBuffers {
    std::vector<TWantedTag> wanted;
    std::vector<std::uint8_t> present;
    std::vector<TCommentLine> lines;
    std::vector<TPlacedTag> placed;
    std::vector<TNewLine> newLines;
    std::string prefix;
    // A one-line comment written out on lines of its own, to be completed as such.
    std::string relaid;
};

TCompletion CompleteShape(std::string_view text, const TCommentShape& shape,
                          const TDeclaration& declaration, TCompletionBuffers& buffers,
                          TEditPlan& plan, bool relaid);

} // namespace

struct TCommentCompleter::TBuffers : TCompletionBuffers {};

TCommentCompleter::TCommentCompleter(bool quickLook)
    : FBuffers(std::make_unique<TBuffers>()), FQuickLook(quickLook) {}

TCommentCompleter::~TCommentCompleter() = default;

TCompletion TCommentCompleter::Plan(std::string_view text, const TDeclaration& declaration,
                                    TEditPlan& plan) {
    TCompletion completion;
    if (!declaration.docComment ||
        (declaration.isOverride && declaration.kind == TDeclarationKind::Method)) {
        return completion;
    }
    std::vector<TWantedTag>& wanted = FBuffers->wanted;
    WantedTags(declaration, wanted);
    // Most declarations (fields, types without type parameters) ask for no tag: their comment
    // is not read at all.
    if (wanted.empty()) {
        return completion;
    }
    if (FQuickLook) {
        if (const auto stale = StaleTagsOfCompleteComment(text, *declaration.docComment, wanted,
                                                          FBuffers->present)) {
            completion.staleTags = *stale;
            return completion;
        }
    }
    const TCommentShape shape(text, *declaration.docComment, FBuffers->lines);
    completion = CompleteShape(text, shape, declaration, *FBuffers, plan, false);
    if (completion.tags == 0 || !shape.OneLine()) {
        return completion;
    }
    // A one-line comment is completed as the same comment on lines of its own would be, and
    // written out so in place of its line.
    std::string& relaid = FBuffers->relaid;
    relaid.clear();
    shape.AppendRelaid(relaid);
    const std::size_t indent = shape.Indent().size();
    const TCommentShape relaidShape(relaid, {indent, relaid.size() - kCrLf.size()},
                                    FBuffers->lines);
    CompleteShape(relaid, relaidShape, declaration, *FBuffers, plan, true);
    plan.ReplaceByAppended(shape.FirstLine(), shape.End());
    return completion;
}

namespace {

// Completes the comment read into shape: counts what it lacks and plans the new lines. A
// one-line comment is only counted unless relaid: then text is the comment written out on lines
// of its own, and it goes whole, with the new lines, onto the end of the plan's lines.
TCompletion CompleteShape(std::string_view text, const TCommentShape& shape,
                          const TDeclaration& declaration, TCompletionBuffers& buffers,
                          TEditPlan& plan, bool relaid) {
    TCompletion completion;
    const std::vector<TWantedTag>& wanted = buffers.wanted;
    std::vector<std::uint8_t>& present = buffers.present;
    const std::vector<TCommentLine>& lines = shape.Lines();
    if (shape.InlineTags().inheritsDoc && declaration.kind == TDeclarationKind::Method) {
        return completion;
    }
    std::vector<TPlacedTag>& placed = buffers.placed;
    placed.clear();
    present.assign(wanted.size(), 0);
    if (const std::size_t w = WantedReturn(wanted);
        shape.InlineTags().returns && w < wanted.size()) {
        present[w] = 1;
    }
    std::optional<std::size_t> firstTag;
    std::optional<std::size_t> firstBlockTag;
    std::optional<std::size_t> lastAuthorTag;
    const auto groupEnd = [&](TWantedTag::TKind kind) {
        std::size_t end = 0;
        while (end < wanted.size() && wanted[end].kind <= kind) {
            ++end;
        }
        return end;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<TBlockTag>& tag = lines[i].tag;
        if (!tag) {
            continue;
        }
        firstTag = firstTag.value_or(i);
        if (!IsNoteTag(tag->name)) {
            firstBlockTag = firstBlockTag.value_or(i);
        }
        if (IsAuthorTag(tag->name)) {
            lastAuthorTag = i;
        }
        const std::size_t w = NamedTag(wanted, *tag);
        if (w < wanted.size()) {
            present[w] = 1;
            placed.push_back({i, 2 * w});
        } else if (tag->kind == TBlockTag::TKind::Param) {
            ++completion.staleTags;
            placed.push_back({i, 2 * groupEnd(TWantedTag::TKind::Param) - 1});
        } else if (tag->kind == TBlockTag::TKind::Return) {
            placed.push_back({i, 2 * groupEnd(TWantedTag::TKind::Return) - 1});
        } else if (tag->kind == TBlockTag::TKind::Throws) {
            placed.push_back({i, 2 * groupEnd(TWantedTag::TKind::Throws) - 1});
        }
    }
    const auto missing = static_cast<std::uint64_t>(std::count(present.begin(), present.end(), 0));
    if (missing == 0) {
        return completion;
    }
    if (!shape.Usable()) {
        completion.incomplete = true;
        return completion;
    }
    completion.tags = missing;
    if (shape.OneLine() && !relaid) {
        // Planned on the comment written out.
        return completion;
    }
    // Where a missing tag goes: after the tag that comes last before it in the order, else
    // before the first one after it, else (a type's comment) after its @author and @version
    // lines, else before the comment's first block tag (where its text ends), else before its
    // closing line (after the text that comes before its "*/").
    const auto placeOf = [&](std::size_t w) {
        const TPlacedTag* before = nullptr;
        const TPlacedTag* after = nullptr;
        for (const TPlacedTag& tag : placed) {
            if (tag.place < 2 * w && (before == nullptr || tag.place >= before->place)) {
                before = &tag;
            }
            if (tag.place > 2 * w && (after == nullptr || tag.place < after->place)) {
                after = &tag;
            }
        }
        if (before != nullptr) {
            return lines[before->line].tagEnd;
        }
        if (after != nullptr) {
            return lines[after->line].start;
        }
        if (lastAuthorTag && IsType(declaration.kind)) {
            return lines[*lastAuthorTag].tagEnd;
        }
        return firstBlockTag ? lines[*firstBlockTag].start : shape.End();
    };
    // Whether the line that ends at `at` is one of the description's text: new tags there are
    // set off from it by a blank line.
    const auto underText = [&](std::size_t at) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].next == at) {
                return !lines[i].content.empty() && (!firstTag || i < *firstTag);
            }
        }
        return false;
    };
    std::string& prefix = buffers.prefix;
    shape.Prefix(prefix);
    const std::string_view blankLine =
        std::string_view(prefix).substr(0, PastBlanksBefore(prefix, prefix.size()));
    std::vector<TNewLine>& newLines = buffers.newLines;
    newLines.clear();
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        if (!present[w]) {
            newLines.push_back({placeOf(w), w});
        }
    }
    std::sort(newLines.begin(), newLines.end(), [](const TNewLine& a, const TNewLine& b) {
        return a.at != b.at ? a.at < b.at : a.wanted < b.wanted;
    });
    // Each edit's lines are written straight onto the end of the plan's; a comment written out
    // is written whole, its own lines between the new ones.
    std::string& block = plan.LinesToAppend();
    std::size_t copied = 0;
    for (std::size_t i = 0; i < newLines.size();) {
        const std::size_t at = newLines[i].at;
        const bool split = shape.SplitsClosing() && at == shape.End();
        if (relaid) {
            block += text.substr(copied, at - copied);
            copied = at;
        } else if (split) {
            shape.AppendClosingText(block);
        }
        if (underText(at)) {
            block += blankLine;
            block += kCrLf;
        }
        for (; i < newLines.size() && newLines[i].at == at; ++i) {
            AppendTagLine(block, prefix, wanted[newLines[i].wanted]);
        }
        if (relaid) {
            continue;
        }
        if (split) {
            shape.AppendClose(block);
            plan.ReplaceByAppended(shape.ClosingLine(), at);
        } else {
            plan.InsertAppended(at);
        }
    }
    if (relaid) {
        block += text.substr(copied);
    }
    return completion;
}

} // namespace

} // namespace quillmark
