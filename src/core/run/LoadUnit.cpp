#include "core/run/LoadUnit.h"

#include "core/edit/LineEnds.h"
#include "core/edit/UnifiedDiff.h"
#include "core/run/LoadJobs.h"
#include "core/run/vxUtils.h"
#include "platform/FileErrors.h"
#include "platform/FileStreams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillmark {

namespace {

enum class TCharClass : std::uint8_t { Word, Blank, Single };

constexpr std::array<TCharClass, 256> MakeClassTable() {
    std::array<TCharClass, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ' '}) {
        table[c] = TCharClass::Blank;
    }
    for (const unsigned char c : {'(', ')', '*', ',', '/', ';', '{', '}'}) {
        table[c] = TCharClass::Single;
    }
    return table;
}

constexpr std::array<TCharClass, 256> kClassOf = MakeClassTable();

TCharClass ClassOf(char c) {
    return kClassOf[static_cast<unsigned char>(c)];
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

void NextToken(std::string_view text, std::size_t& position, std::string_view& token) {
    const std::size_t n = text.size();
    std::size_t p = position;
    while (p <= n && ClassOf(text[p - 1]) == TCharClass::Blank) {
        ++p;
    }
    if (p > n) {
        token = {};
        position = n + 1;
        return;
    }
    const std::size_t start = p;
    if (ClassOf(text[p - 1]) == TCharClass::Single) {
        ++p;
    } else {
        while (p <= n && ClassOf(text[p - 1]) == TCharClass::Word) {
            ++p;
        }
    }
    token = text.substr(start - 1, p - start);
    position = p;
}

void NextToken(std::string_view text, std::size_t& position, std::string& token) {
    std::string_view view;
    NextToken(text, position, view);
    token.assign(view);
}

std::size_t LineStart(std::string_view text, std::size_t position) {
    for (std::size_t q = position - 1; q >= 1; --q) {
        if (IsLineEnd(text[q - 1])) {
            return q + 1;
        }
    }
    return 1;
}

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A line break inside an author or version text would break the joined form of the document:
// each one (CR LF, CR or LF) becomes one space.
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

constexpr std::string_view kFieldComment = "\r\n    /**\r\n     * \r\n     */\r\n";
constexpr std::string_view kMethodCommentHead = "    /**\r\n     * \r\n     * \r\n";
constexpr std::string_view kReturnLine = "     * @return    \r\n";
constexpr std::string_view kCommentEnd = "     */\r\n";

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

// A text with blocks put in at offsets that never decrease, built front to back: the source up
// to each block, then the block.
//
// Its final size is known only at the end, so its room grows by estimate. It starts at a
// sixteenth of the source's size and doubles whenever it runs out until that much of the source
// has been covered; from then on it is set to the output per source byte so far, projected over
// the whole source with a quarter more to spare, or doubled if that is more. The first estimate
// thus comes while the text is still small, and for a source of even density it is the last:
// the text is copied a few times, early, instead of at each doubling up to its full size (room
// that is reserved but never written costs address space only). Every growth at least doubles
// the room, so all the copies together stay within the final room.
class TOutputText {
public:
    explicit TOutputText(std::string_view source) : FSource(source) {
        FText.reserve(source.size() / kSampleParts + kFirstRoom);
    }

    // Passes the source on up to the 0-based offset, then the block.
    void Insert(std::size_t offset, std::string_view block) {
        assert(offset >= FCopied);
        const std::string_view piece = FSource.substr(FCopied, offset - FCopied);
        const std::size_t needed = FText.size() + piece.size() + block.size();
        if (needed > FText.capacity()) {
            FText.reserve(GrownRoom(needed, offset));
        }
        FText.append(piece);
        FText.append(block);
        FCopied = offset;
    }

    // The source with every block in it. Call once, at the end.
    std::string Finish() {
        Insert(FSource.size(), {});
        return std::move(FText);
    }

private:
    static constexpr std::size_t kSampleParts = 16;
    static constexpr std::size_t kFirstRoom = 4096;
    static constexpr double kSpare = 1.25;

    // The new room of a text that needs the given size to cover the source up to through.
    std::size_t GrownRoom(std::size_t needed, std::size_t through) const {
        std::size_t room = std::max(needed, 2 * FText.capacity());
        const std::size_t n = FSource.size();
        if (through > 0 && through >= n / kSampleParts) {
            const double projected = static_cast<double>(needed) / static_cast<double>(through) *
                                     static_cast<double>(n) * kSpare;
            room = std::max(room, static_cast<std::size_t>(projected));
        }
        return room;
    }

    std::string_view FSource;
    std::string FText;
    // The offset in the source up to which it has been passed on.
    std::size_t FCopied = 0;
};

// A method comment under construction: the fixed head, then the lines the method's head adds
// in the order it adds them, then the last line.
class TMethodComment {
public:
    void Begin() { FText.assign(kMethodCommentHead); }
    void AddParameter(std::string_view name) {
        FText += "     * @param     ";
        FText += name;
        FText += " \r\n";
    }
    void AddReturn() { FText += kReturnLine; }
    void AddException(std::string_view name) {
        FText += "     * @exception ";
        FText += name;
        FText += "\r\n     *              \r\n";
    }
    // The whole comment; it stays valid until the next Begin.
    std::string_view Finish() {
        FText += kCommentEnd;
        return FText;
    }

private:
    std::string FText;
};

// One pass over the text of a document. The text itself is never changed while the pass runs:
// every insertion lies at a line start before the scan position and at or after the previous
// insertion, so positions are kept in the original text and the output is written front to back
// as the pass goes. That keeps the pass linear in the text's size and gives exactly the text
// that inserting each block in turn would give.
//
// Where the pass only waits for a single-character token (";", "{", "}" or a brace of a body),
// it looks for that byte instead of reading every token on the way: such a byte is always a
// token of its own and never part of a word, so both find the same place.
class TCommentPass {
public:
    TCommentPass(std::string_view text, std::string_view author, std::string_view version,
                 TInsertionFilter* filter, std::vector<TInsertion>* record)
        : FText(text), FLength(text.size()), FHeader(ClassHeader(author, version)),
          FLineStart(text), FNext(text), FFilter(filter), FRecord(record), FOutput(text) {
        if (FFilter != nullptr) {
            FFilter->BeginText(FText);
        }
    }

    void Run() {
        while (FScan <= FLength && !FEnded) {
            TopLevelStep();
        }
    }

    bool Changed() const { return FChanged; }

    // The text with every block inserted. Call once, after Run.
    std::string TakeResult() { return FOutput.Finish(); }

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
        bool admitted = true;
        if (FFilter != nullptr) {
            admitted = FFilter->Admit(position - 1);
        }
        if (!admitted) {
            return;
        }
        FChanged = true;
        FOutput.Insert(position - 1, block);
        if (FRecord != nullptr) {
            FRecord->push_back({position - 1, std::string(block)});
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
    std::vector<TInsertion>* FRecord;
    TOutputText FOutput;
    TMethodComment FComment;
    // The 1-based scan position.
    std::size_t FScan = 1;
    // The text ended inside a construct: the pass is over.
    bool FEnded = false;
    bool FChanged = false;
};

} // namespace

void InsertDocComments(TStringList& document, std::string_view author, std::string_view version,
                       TInsertionFilter* filter, std::vector<TInsertion>* insertions) {
    TCommentPass pass(document.Text(), author, version, filter, insertions);
    pass.Run();
    if (pass.Changed()) {
        document.SetText(pass.TakeResult());
    }
}

namespace {

// Opens the file and, unless its name leads to a file of the set, claims it, reads it and hands the
// file and its bytes to act, which may take the bytes over. root, when given, is the listed tree's
// root, as TSourceFile takes it.
template <class TAct>
void RewriteFile(const std::string& fileName, TRewrittenFiles* rewritten,
                 std::optional<std::string_view> root, TAct&& act) {
    try {
        TSourceFile file(fileName, root);
        // Claimed as soon as it is open, so that no other name of it is taken on meanwhile.
        if (rewritten != nullptr && !rewritten->Claim(file.Identity())) {
            return;
        }
        std::string input = file.Read();
        act(file, input);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(fileName);
    }
}

} // namespace

void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version,
                 TInsertionFilter* filter, TRewrittenFiles* rewritten, TLineEndMode mode,
                 std::optional<std::string_view> root) {
    RewriteFile(fileName, rewritten, root, [&](TSourceFile& file, std::string& input) {
        if (mode == TLineEndMode::CrLf) {
            // CR LF line ends keep their old habit of saving every file; the pass takes the
            // bytes read over, so a file is held once besides its rewrite.
            file.Save(RewriteToCrLf(std::move(input), author, version, filter));
        } else {
            // Kept line ends leave an unchanged file as it is, its modification time included.
            const TRewrite rewrite = RewriteText(input, author, version, filter, mode);
            if (rewrite.changed) {
                file.Save(rewrite.output);
            }
        }
        if (rewritten != nullptr) {
            rewritten->Record(file.Identity());
        }
    });
}

std::string DiffFile(const std::string& fileName, std::string_view rel, std::string_view author,
                     std::string_view version, TInsertionFilter* filter, TRewrittenFiles* rewritten,
                     TLineEndMode mode) {
    std::string diff;
    RewriteFile(fileName, rewritten, std::nullopt, [&](TSourceFile&, std::string& input) {
        const TRewrite rewrite = RewriteText(input, author, version, filter, mode);
        if (rewrite.changed) {
            diff = RewriteDiff(rel, input, rewrite.insertions, mode);
        }
    });
    return diff;
}

namespace {

std::atomic<TProgressView*> waitForm{nullptr};

} // namespace

TProgressView* WaitForm() {
    return waitForm.load();
}

void SetWaitForm(TProgressView* view) {
    waitForm.store(view);
}

TLoadThread::TLoadThread(std::string root, std::string mask, std::string author,
                         std::string version)
    : FRoot(std::move(root)), FMask(std::move(mask)), FAuthor(std::move(author)),
      FVersion(std::move(version)) {}

TLoadThread::~TLoadThread() {
    TerminateAndWait();
}

void TLoadThread::SetCarefulMode(bool careful) {
    FCarefulMode = careful;
}

void TLoadThread::SetKeepLineEnds(bool keep) {
    FLineEnds = keep ? TLineEndMode::Keep : TLineEndMode::CrLf;
}

void TLoadThread::SetJobs(int jobs) {
    if (jobs < 1) {
        throw std::invalid_argument("a run needs at least one job");
    }
    FJobs = static_cast<std::size_t>(jobs);
}

TLeftOutCounts TLoadThread::LeftOut() const {
    TLeftOutCounts sum;
    for (const TCarefulMode& careful : FCareful) {
        sum += careful.LeftOut();
    }
    return sum;
}

void TLoadThread::Execute() {
    BuildFileList(FRoot, FMask, FFiles);
    FListRoot = StripTrailingBackslash(GetTruePathName(FRoot));
    // Count() also completes the list's index of lines, so from here on the workers only read it.
    FCount = static_cast<std::int32_t>(FFiles.Count());
    if (FCarefulMode) {
        FCareful.resize(FJobs);
    }
    const TJobsOutcome outcome = RunJobs(
        FFiles.Count(), FJobs, [this] { return Terminated(); },
        [this](std::size_t entry, std::size_t worker) {
            Report(static_cast<std::int32_t>(entry) + 1);
            ProcessFile(std::string(FFiles.Strings(entry)),
                        FCareful.empty() ? nullptr : &FCareful[worker]);
        });
    FRewritten = outcome.FCompleted;
    if (outcome.FFailure) {
        std::rethrow_exception(outcome.FFailure);
    }
}

void TLoadThread::Report(std::int32_t index) {
    TProgressView* view = WaitForm();
    if (view != nullptr && view->CalledFromWorkers()) {
        view->SetProgress(index, FCount);
    } else {
        Synchronize([this, index] { ShowProgress(index); });
    }
}

void TLoadThread::ShowProgress(std::int32_t index) {
    if (TProgressView* view = WaitForm()) {
        view->SetProgress(index, FCount);
    }
}

void TLoadThread::ProcessFile(const std::string& fileName, TCarefulMode* careful) {
    quillmark::ProcessFile(fileName, FAuthor, FVersion, careful, &FRewrittenFiles, FLineEnds,
                           FListRoot);
}

} // namespace quillmark
