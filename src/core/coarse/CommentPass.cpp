#include "core/coarse/CommentPass.h"

#include "core/coarse/TokenScanner.h"
#include "core/edit/CommentTemplates.h"
#include "core/edit/Render.h"
#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quillmark {

namespace {

bool IsModifier(std::string_view token) {
    return token == "private" || token == "public" || token == "protected" || token == "static";
}

// Where the next ";", "{" and "}" lie, for a pass that reads forward: memchr finds each byte's
// next place and runs again only when a search starts past that place, so each of the three is
// looked for about once over the whole text, at memchr's speed.
class TNextPunctuation {
public:
    explicit TNextPunctuation(std::string_view text) : FText(text) {}

    // The 0-based index of the first c (";", "{" or "}") at or after from, or the text's size.
    std::size_t Of(char c, std::size_t from) {
        TPlace& place = FPlaces[Slot(c)];
        if (from < place.from || from > place.at) {
            const void* found = std::memchr(FText.data() + from, c, FText.size() - from);
            place.from = from;
            place.at =
                found == nullptr
                    ? FText.size()
                    : static_cast<std::size_t>(static_cast<const char*>(found) - FText.data());
        }
        return place.at;
    }

private:
    // The search that started at from found the byte at at; none has been made while from > at.
    struct TPlace {
        std::size_t from = 1;
        std::size_t at = 0;
    };

    static std::size_t Slot(char c) { return c == ';' ? 0 : c == '{' ? 1 : 2; }

    std::string_view FText;
    std::array<TPlace, 3> FPlaces{};
};

// LineStart for positions that never decrease, as the pass asks them: each call looks back
// only as far as the previous one, so all calls of a pass together read the text once.
class TLineStartFinder {
public:
    explicit TLineStartFinder(std::string_view text) : FText(text) {}

    std::size_t operator()(std::size_t position) {
        if (position < FLastPosition) {
            return LineStart(FText, position);
        }
        for (std::size_t q = position - 1; q >= FLastPosition; --q) {
            if (IsLineEnd(FText[q - 1])) {
                FLastResult = q + 1;
                break;
            }
        }
        FLastPosition = position;
        return FLastResult;
    }

private:
    std::string_view FText;
    std::size_t FLastPosition = 1;
    std::size_t FLastResult = 1;
};

// One pass over the text of a document. The text itself is never changed while the pass runs:
// every insertion lies at a line start before the scan position and at or after the previous
// insertion, so positions are kept in the original text and the plan is written front to back
// as the pass goes. That keeps the pass linear in the text's size and gives exactly the text
// that inserting each block in turn would give.
//
// Where the pass only waits for a single-character token (";", "{", "}" or a brace of a body),
// it looks for that byte instead of reading every token on the way: such a byte is always a
// token of its own and never part of a word, so both find the same place.
class TCommentPass {
public:
    TCommentPass(std::string_view text, std::string_view author, std::string_view version,
                 TInsertionFilter* filter, TEditPlan& plan)
        : FText(text), FLength(text.size()), FHeader(ClassHeader(author, version)),
          FLineStart(text), FNext(text), FFilter(filter), FPlan(plan) {
        if (FFilter != nullptr) {
            FFilter->BeginText(FText);
        }
    }

    void Run() {
        while (FScan <= FLength && !FEnded) {
            TopLevelStep();
        }
    }

private:
    std::string_view ReadTokenAt(std::size_t& position) const {
        std::string_view token;
        NextToken(FText, position, token);
        return token;
    }

    std::string_view ReadToken() { return ReadTokenAt(FScan); }

    // A read inside a construct that waits for its terminator: the end of the text there ends
    // the whole pass at once.
    std::string_view ReadInside() {
        const std::string_view token = ReadToken();
        FEnded = token.empty();
        return token;
    }

    // The 0-based index of the first of the given bytes (each one of ";{}") at or after the
    // 1-based position, or the text's size.
    std::size_t NextOf(std::string_view bytes, std::size_t position) {
        std::size_t at = FLength;
        for (const char c : bytes) {
            at = std::min(at, FNext.Of(c, position - 1));
        }
        return at;
    }

    // Reads tokens up to one that is the terminator, ";" or "{", inside a construct.
    void SkipPast(char terminator) { PassTerminatorAt(NextOf({&terminator, 1}, FScan)); }

    // The same for "*", which only comments wait for.
    void SkipPastStar() {
        const std::size_t at = FText.find('*', FScan - 1);
        PassTerminatorAt(at == std::string_view::npos ? FLength : at);
    }

    // Moves the scan position just past the terminator found at the 0-based index; at the text's
    // size, the text ended first and the pass is over.
    void PassTerminatorAt(std::size_t at) {
        FEnded = at == FLength;
        FScan = FEnded ? FLength + 1 : at + 2;
    }

    // Puts a block in front of the character at the 1-based position, unless the filter leaves
    // it out. Either way the pass goes on alike: it never reads the blocks it inserts.
    void Insert(std::size_t position, std::string_view block) {
        if (FFilter == nullptr || FFilter->Admit(position - 1)) {
            FPlan.Insert(position - 1, block);
        }
    }

    // Tokens are read in pairs between the constructs the top level recognises.
    void TopLevelStep() {
        const std::string_view first = ReadToken();
        if (first == "/") {
            CommentOrPair();
        } else if (first == "package" || first == "import") {
            SkipPast(';');
        } else if (first == "class") {
            ClassBranch();
        } else {
            const std::string_view second = ReadToken();
            if (second == "class") {
                ClassBranch();
            }
        }
    }

    // After a "/" first in a pair.
    void CommentOrPair() {
        const std::string_view second = ReadToken();
        if (second == "/") {
            SkipLineComment();
        } else if (second == "*") {
            SkipBlockComment();
        }
    }

    // Up to the CR or LF that ends the line; the position stays on it.
    void SkipLineComment() {
        const std::size_t at = FText.find_first_of(kCrLf, FScan - 1);
        FScan = at == std::string_view::npos ? FLength + 1 : at + 1;
    }

    // After "/" and "*": up to the tokens "*" and "/". The token right after the opening pair
    // may already be the closing "*", so "/**/" is a whole comment. Each "*" byte is a token,
    // and the token after it is "/" when the first byte after it that is not blank is "/".
    void SkipBlockComment() {
        for (;;) {
            SkipPastStar();
            if (FEnded) {
                return;
            }
            const std::string_view next = ReadInside();
            if (next == "/" || FEnded) {
                return;
            }
            // next may itself be a "*" that a "/" follows.
            FScan -= next.size();
        }
    }

    void ClassBranch() {
        Insert(FLineStart(FScan), FHeader);
        SkipPast('{'); // the class name and its extends and implements clauses
        if (!FEnded) {
            MemberLoop();
        }
    }

    // Each member is told apart by the first of ";", "{" and "}" ahead of it.
    void MemberLoop() {
        while (!FEnded) {
            std::size_t lookAhead = FScan;
            const char terminator = LookAhead(lookAhead);
            if (terminator == ';') {
                Field(lookAhead);
            } else if (terminator == '{') {
                Method();
            } else {
                // The class body has ended (the top level reads its "}" next), or the text.
                return;
            }
        }
    }

    // Moves position just past the first ";", "{" or "}" ahead and gives it.
    char LookAhead(std::size_t& position) {
        const std::size_t at = NextOf(";{}", position);
        FEnded = at == FLength;
        if (FEnded) {
            return '\0';
        }
        position = at + 2;
        return FText[at];
    }

    void Field(std::size_t end) {
        ReadToken(); // the member's first token
        Insert(FLineStart(FScan), kFieldComment);
        FScan = end;
    }

    void Method() {
        const std::size_t insertAt = MemberLineStart();
        const std::string_view type = SkipModifiers();
        ReadToken(); // the method's name, unused
        FComment.Begin();
        const std::string_view open = ReadToken();
        if (open == "(") {
            ReadParameters();
            if (FEnded) {
                return;
            }
        }
        if (type != "void") {
            FComment.AddReturn();
        }
        std::string_view last = ReadToken();
        if (last == "throws") {
            last = ReadExceptions();
            if (FEnded) {
                return;
            }
        }
        Insert(insertAt, FComment.Finish());
        FindBody(last);
        SkipBody();
    }

    // The start of the line that holds the member's first token.
    std::size_t MemberLineStart() {
        std::size_t member = FScan;
        ReadTokenAt(member);
        return FLineStart(member);
    }

    // Reads past "private", "public", "protected" and "static" and gives the type token.
    std::string_view SkipModifiers() {
        std::string_view token = ReadToken();
        while (IsModifier(token)) {
            token = ReadToken();
        }
        return token;
    }

    // After "(": a type and a name for each parameter, up to ")" in the place of a type.
    void ReadParameters() {
        for (;;) {
            std::string_view type = ReadInside();
            if (type == ")" || FEnded) {
                return;
            }
            if (type == ",") {
                type = ReadInside();
                if (FEnded) {
                    return;
                }
            }
            const std::string_view name = ReadInside();
            if (FEnded) {
                return;
            }
            FComment.AddParameter(name);
        }
    }

    // After "throws": each name up to "{", which it gives.
    std::string_view ReadExceptions() {
        for (;;) {
            const std::string_view token = ReadInside();
            if (token == "{" || FEnded) {
                return token;
            }
            if (token != ",") {
                FComment.AddException(token);
            }
        }
    }

    // Up to the body's "{", unless the last token read was that "{".
    void FindBody(std::string_view last) {
        if (last != "{") {
            const std::size_t at = NextOf("{", FScan);
            FScan = at == FLength ? FLength + 1 : at + 2;
        }
    }

    // Over the body by counting braces, up to the "}" that closes it or the end of the text.
    void SkipBody() {
        std::int64_t depth = 1;
        while (depth != 0) {
            const std::size_t at = NextOf("{}", FScan);
            if (at == FLength) {
                FScan = FLength + 1;
                return;
            }
            FScan = at + 2;
            depth += FText[at] == '{' ? 1 : -1;
        }
    }

    std::string_view FText;
    std::size_t FLength;
    std::string FHeader;
    TLineStartFinder FLineStart;
    TNextPunctuation FNext;
    TInsertionFilter* FFilter;
    TEditPlan& FPlan;
    TMethodComment FComment;
    // The 1-based scan position.
    std::size_t FScan = 1;
    // The text ended inside a construct: the pass is over.
    bool FEnded = false;
};

} // namespace

void PlanDocComments(std::string_view text, std::string_view author, std::string_view version,
                     TEditPlan& plan, TInsertionFilter* filter) {
    TCommentPass pass(text, author, version, filter, plan);
    pass.Run();
}

void InsertDocComments(TStringList& document, std::string_view author, std::string_view version,
                       TInsertionFilter* filter) {
    TEditPlan plan;
    PlanDocComments(document.Text(), author, version, plan, filter);
    if (!plan.Empty()) {
        document.SetText(RenderJoined(document.Text(), plan));
    }
}

} // namespace quillmark
