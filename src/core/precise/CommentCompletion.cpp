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

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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

// The block tag that text begins with: a line's content, or the text from a line's "@" on (the
// name and the argument end at a blank or a line end, and the argument is on the tag's line).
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
    const std::size_t argument = at;
    while (at < text.size() && !IsBlank(text[at])) {
        ++at;
    }
    tag.argument = text.substr(argument, at - argument);
    return tag;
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

// Reads the line of a comment that begins at start into line: its prefix, its content and the
// tag that begins it. The leader is "/**" on a block comment's first line, "*" on its others
// (not the "*/" that closes it) and "///" in a Markdown run. The content ends at the line's end,
// or at limit when that comes first: the "*/" of a comment that closes after its last text.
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
    line.tag = BlockTagOf(line.content);
}

// Where the blanks that text[0, at) ends with begin.
std::size_t PastBlanksBefore(std::string_view text, std::size_t at) {
    while (at > 0 && IsLineBlank(text[at - 1])) {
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
bool BeginsContent(std::string_view text, std::size_t at, std::size_t afterOpening) {
    std::size_t i = PastBlanksBefore(text, at);
    if (i == afterOpening) {
        return true;
    }
    if (i > 0 && text[i - 1] == '*') {
        i = PastBlanksBefore(text, i - 1);
    }
    return StartsLine(text, i);
}

// The notes that belong to a comment's description: the tags of its summary come after them.
bool IsNoteTag(std::string_view name) {
    return name == "apiNote" || name == "implSpec" || name == "implNote";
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

// A doc comment read into lines (into a buffer of the caller's), with where its tags may go.
class TCommentShape {
public:
    TCommentShape(std::string_view text, java::TSpan span, std::vector<TCommentLine>& lines)
        : FText(text), FSpan(span), FLines(lines) {
        FLines.clear();
        FMarkdown = text.substr(span.start).starts_with("///");
        FFirstLine = LineStartAt(text, span.start);
        // A block comment is read by its bytes: one whose "/**" or "*/" is spelled with unicode
        // escapes would be cut inside an escape, so it is left as it is.
        FUsable = AllBlank(text.substr(FFirstLine, span.start - FFirstLine)) &&
                  (FMarkdown ||
                   (text.substr(span.start, 3) == "/**" && text.substr(span.end - 2, 2) == "*/"));
        if (FUsable) {
            FMarkdown ? ReadRun() : ReadBlock();
            MarkTagEnds();
        }
    }

    bool Usable() const { return FUsable; }
    // The comment ends on the line it begins on.
    bool OneLine() const { return FOneLine; }
    const std::vector<TCommentLine>& Lines() const { return FLines; }
    // Where a tag goes that follows every line of the comment: before the closing line, after a
    // Markdown run, or after the closing line when text comes before its "*/".
    std::size_t End() const { return FEnd; }
    // Text comes before the "*/" on its line: the tags that go at End() are put in by writing
    // that line again (AppendClosingText), the tag lines after it and the "*/" on a line of its
    // own (AppendClose), in place of the lines [ClosingLine(), End()).
    bool SplitsClosing() const { return FSplitsClosing; }
    std::size_t ClosingLine() const { return FClosingLine; }

    // The closing line's new lines before the tags: "/**" and the text of a one-line comment on
    // lines of their own, else the line up to the end of its text.
    void AppendClosingText(std::string& block) const {
        if (FOneLine) {
            const std::string_view indent = Indent();
            const std::string_view inner = OneLineText();
            block += indent;
            block += "/**";
            block += kCrLf;
            block += indent;
            block += inner.empty() ? " *" : " * ";
            block += inner;
        } else {
            const std::string_view content = FLines.back().content;
            block +=
                FText.substr(FClosingLine, static_cast<std::size_t>(content.data() - FText.data()) +
                                               content.size() - FClosingLine);
        }
        block += kCrLf;
    }

    // The line that ends the comment after its tags: " */" at the comment's indentation.
    void AppendClose(std::string& block) const {
        block += Indent();
        block += " */";
        block += kCrLf;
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
        } else if (FOneLine) {
            prefix.assign(Indent());
            prefix += " *";
        } else {
            prefix.assign(FText.substr(FEnd, FSpan.end - 2 - FEnd));
            prefix += '*';
        }
        if (!prefix.empty() && (prefix.back() == '*' || prefix.back() == '/')) {
            prefix += ' ';
        }
    }

    // The indentation of the comment's first line.
    std::string_view Indent() const { return FText.substr(FFirstLine, FSpan.start - FFirstLine); }
    // The text between "/**" and "*/" of a one-line comment.
    std::string_view OneLineText() const {
        return TrimBlanks(FText.substr(FSpan.start + 3, FSpan.end - 2 - (FSpan.start + 3)));
    }

private:
    void ReadRun() {
        for (std::size_t line = FFirstLine; line < FSpan.end;) {
            Add(line, "///");
            line = FLines.back().next;
        }
        FEnd = FLines.empty() ? FSpan.end : FLines.back().next;
    }

    void ReadBlock() {
        const std::size_t close = FSpan.end - 2;
        FClosingLine = LineStartAt(FText, close);
        // A closing line written again must hold nothing after the "*/".
        const std::size_t afterClose = LineEndFrom(FText, FSpan.end);
        const bool endsLine = AllBlank(FText.substr(FSpan.end, afterClose - FSpan.end));
        if (FClosingLine == FFirstLine) {
            FOneLine = true;
            FSplitsClosing = true;
            // Its tags are not read: one that holds a block tag ("/** @return the size */") is
            // left as it is rather than given that tag again.
            FUsable = endsLine && !OneLineText().starts_with('@');
            FEnd = PastLineEnd(FText, afterClose);
            return;
        }
        // The first line's leader is the "/**", with only blanks before it.
        Add(FFirstLine, "/**");
        for (std::size_t line = FLines.back().next; line < FClosingLine;) {
            Add(line, "*");
            line = FLines.back().next;
        }
        if (AllBlank(FText.substr(FClosingLine, close - FClosingLine))) {
            FEnd = FClosingLine;
            return;
        }
        // Text before the "*/" makes the closing line one of text. Stars alone before it ("**/",
        // the bottom of a banner) are not text: such a comment is left as it is.
        Add(FClosingLine, "*", close);
        FSplitsClosing = true;
        const std::string_view content = FLines.back().content;
        FUsable = endsLine && std::any_of(content.begin(), content.end(),
                                          [](char c) { return c != '*' && !IsBlank(c); });
        FEnd = FLines.back().next;
    }

    void Add(std::size_t start, std::string_view leader,
             std::size_t limit = std::string_view::npos) {
        ReadCommentLine(FText, start, leader, FLines.emplace_back(), limit);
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
    bool FMarkdown = false;
    bool FUsable = false;
    bool FOneLine = false;
    bool FSplitsClosing = false;
    std::size_t FFirstLine = 0;
    std::size_t FClosingLine = 0;
    std::size_t FEnd = 0;
};

// A comment that holds {@inheritDoc} alone takes everything from the one it inherits.
bool InheritsAll(const TCommentShape& shape) {
    constexpr std::string_view kInheritDoc = "{@inheritDoc}";
    if (shape.OneLine()) {
        return shape.OneLineText() == kInheritDoc;
    }
    // Whether the lines' contents, one after the other, spell it.
    std::string_view rest = kInheritDoc;
    for (const TCommentLine& line : shape.Lines()) {
        if (!rest.starts_with(line.content)) {
            return false;
        }
        rest.remove_prefix(line.content.size());
    }
    return rest.empty();
}

// Most doc comments already hold every tag their declaration asks for. For a usable block
// comment of several lines this tells so after looking only at its "@"s (reading the lines as
// TCommentShape reads them) and gives the number of its stale @param tags; for any other
// comment, or when a tag is missing, nothing, and the comment is read whole. present is a
// buffer for the tags found.
std::optional<std::uint64_t> StaleTagsOfCompleteComment(std::string_view text, java::TSpan span,
                                                        const std::vector<TWantedTag>& wanted,
                                                        std::vector<std::uint8_t>& present) {
    if (!text.substr(span.start).starts_with("/**")) {
        return std::nullopt;
    }
    // Nothing but blanks before "/**" and before "*/" on their lines, which differ: a "*/" on the
    // first line has the "/**" before it.
    const std::size_t closeLine = PastBlanksBefore(text, span.end - 2);
    if (!StartsLine(text, PastBlanksBefore(text, span.start)) || !StartsLine(text, closeLine)) {
        return std::nullopt;
    }
    std::size_t missing = wanted.size();
    present.assign(wanted.size(), 0);
    std::uint64_t stale = 0;
    const std::size_t afterOpening = span.start + 3;
    for (std::size_t at = afterOpening; at < closeLine; ++at) {
        const void* found = std::memchr(text.data() + at, '@', closeLine - at);
        if (found == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (!BeginsContent(text, at, afterOpening)) {
            continue;
        }
        if (const std::optional<TBlockTag> tag =
                BlockTagOf(std::string_view(text.data() + at, text.size() - at))) {
            const std::size_t w = NamedTag(wanted, *tag);
            if (w < wanted.size()) {
                missing -= present[w] ? 0 : 1;
                present[w] = 1;
            } else if (tag->kind == TBlockTag::TKind::Param) {
                ++stale;
            }
        }
    }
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

} // namespace

struct TCommentCompleter::TBuffers {
    std::vector<TWantedTag> wanted;
    std::vector<std::uint8_t> present;
    std::vector<TCommentLine> lines;
    std::vector<TPlacedTag> placed;
    std::vector<TNewLine> newLines;
    std::string prefix;
};

TCommentCompleter::TCommentCompleter() : FBuffers(std::make_unique<TBuffers>()) {}

TCommentCompleter::~TCommentCompleter() = default;

TCompletion TCommentCompleter::Plan(std::string_view text, const TDeclaration& declaration,
                                    TEditPlan& plan) {
    TCompletion completion;
    if (!declaration.docComment ||
        (declaration.isOverride && declaration.kind == TDeclarationKind::Method)) {
        return completion;
    }
    std::vector<TWantedTag>& wanted = FBuffers->wanted;
    std::vector<std::uint8_t>& present = FBuffers->present;
    WantedTags(declaration, wanted);
    // Most declarations (fields, types without type parameters) ask for no tag: their comment
    // is not read at all.
    if (wanted.empty()) {
        return completion;
    }
    if (const auto stale =
            StaleTagsOfCompleteComment(text, *declaration.docComment, wanted, present)) {
        completion.staleTags = *stale;
        return completion;
    }
    const TCommentShape shape(text, *declaration.docComment, FBuffers->lines);
    if (!shape.Usable() || InheritsAll(shape)) {
        return completion;
    }
    const std::vector<TCommentLine>& lines = shape.Lines();
    std::vector<TPlacedTag>& placed = FBuffers->placed;
    placed.clear();
    present.assign(wanted.size(), 0);
    std::optional<std::size_t> firstBlockTag;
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
        if (!IsNoteTag(tag->name)) {
            firstBlockTag = firstBlockTag.value_or(i);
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
    completion.tags = static_cast<std::uint64_t>(std::count(present.begin(), present.end(), 0));
    if (completion.tags == 0) {
        return completion;
    }
    std::string& prefix = FBuffers->prefix;
    // Each edit's lines are written straight onto the end of the plan's.
    std::string& block = plan.LinesToAppend();
    // Where a missing tag goes: after the tag that comes last before it in the order, else
    // before the first one after it, else before the comment's first block tag (where its text
    // ends; a type's comment: before its closing line, after @author and @since), else before
    // its closing line (after the text that comes before its "*/").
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
        // A type's comment keeps its @param lines last, after @author and @since.
        return firstBlockTag && !IsType(declaration.kind) ? lines[*firstBlockTag].start
                                                          : shape.End();
    };
    shape.Prefix(prefix);
    std::vector<TNewLine>& newLines = FBuffers->newLines;
    newLines.clear();
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        if (!present[w]) {
            newLines.push_back({placeOf(w), w});
        }
    }
    std::sort(newLines.begin(), newLines.end(), [](const TNewLine& a, const TNewLine& b) {
        return a.at != b.at ? a.at < b.at : a.wanted < b.wanted;
    });
    for (std::size_t i = 0; i < newLines.size();) {
        const std::size_t at = newLines[i].at;
        const bool split = shape.SplitsClosing() && at == shape.End();
        if (split) {
            shape.AppendClosingText(block);
        }
        for (; i < newLines.size() && newLines[i].at == at; ++i) {
            AppendTagLine(block, prefix, wanted[newLines[i].wanted]);
        }
        if (split) {
            shape.AppendClose(block);
            plan.ReplaceByAppended(shape.ClosingLine(), at);
        } else {
            plan.InsertAppended(at);
        }
    }
    return completion;
}

} // namespace quillmark
