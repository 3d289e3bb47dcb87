#include "LoadUnit.h"

#include "LoadJobs.h"
#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "vxUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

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

// LineStart for positions that never decrease, as the pass asks them: each call looks back
// only as far as the previous one, so all calls of a pass together read the text once.
class TLineStartFinder {
public:
    explicit TLineStartFinder(std::string_view text) : text_(text) {}

    std::size_t operator()(std::size_t position) {
        if (position < lastPosition_) {
            return LineStart(text_, position);
        }
        for (std::size_t q = position - 1; q >= lastPosition_; --q) {
            if (IsLineEnd(text_[q - 1])) {
                lastResult_ = q + 1;
                break;
            }
        }
        lastPosition_ = position;
        return lastResult_;
    }

private:
    std::string_view text_;
    std::size_t lastPosition_ = 1;
    std::size_t lastResult_ = 1;
};

// One pass over the text of a document. The text itself is never changed while the pass runs:
// every insertion lies at a line start before the scan position and at or after the previous
// insertion, so positions are kept in the original text and the result is written front to back
// as the pass goes, the text up to each insertion and then its block. That keeps the pass linear
// in the text's size and gives exactly the text that inserting each block in turn would give.
class TCommentPass {
public:
    TCommentPass(std::string_view text, std::string_view author, std::string_view version,
                 TInsertionFilter* filter)
        : text_(text), n_(text.size()), header_(ClassHeader(author, version)), lineStart_(text),
          filter_(filter) {
        result_.reserve(n_ / kSampleParts + kFirstRoom);
        if (filter_ != nullptr) {
            filter_->BeginText(text_);
        }
    }

    void Run() {
        while (scan_ <= n_ && TopLevelStep()) {
        }
    }

    bool Changed() const { return changed_; }

    // The text with every block inserted. Call once, after Run.
    std::string TakeResult() {
        Append(n_, {});
        return std::move(result_);
    }

private:
    // The result's final size is known only at the end of the pass, so its room grows by
    // estimate. It starts at a sixteenth of the input's size and doubles whenever it runs out
    // until that much of the input has been covered; from then on it is set to the output per
    // input byte so far, projected over the whole input with a quarter more to spare, or doubled
    // if that is more. The first estimate thus comes while the result is still small, and for text
    // of even density it is the last: the result is copied a few times, early, instead of at each
    // doubling up to its full size (room that is reserved but never written costs address space
    // only). Every growth at least doubles the room, so all the copies together stay within the
    // final room.
    static constexpr std::size_t kSampleParts = 16;
    static constexpr std::size_t kFirstRoom = 4096;
    static constexpr double kSpare = 1.25;

    // Copies the text from where the result has got to up to the 0-based offset through, then
    // block.
    void Append(std::size_t through, std::string_view block) {
        const std::string_view piece = text_.substr(copied_, through - copied_);
        const std::size_t needed = result_.size() + piece.size() + block.size();
        if (needed > result_.capacity()) {
            result_.reserve(GrownRoom(needed, through));
        }
        result_.append(piece);
        result_.append(block);
        copied_ = through;
    }

    // The new room of a result that needs the given size to cover the input up to through.
    std::size_t GrownRoom(std::size_t needed, std::size_t through) const {
        std::size_t room = std::max(needed, 2 * result_.capacity());
        if (through > 0 && through >= n_ / kSampleParts) {
            const double projected = static_cast<double>(needed) / static_cast<double>(through) *
                                     static_cast<double>(n_) * kSpare;
            room = std::max(room, static_cast<std::size_t>(projected));
        }
        return room;
    }

    std::string_view Read(std::size_t& position) const {
        std::string_view token;
        NextToken(text_, position, token);
        return token;
    }

    // Puts a block in front of the character at the 1-based position, unless the filter leaves
    // it out. Either way the pass goes on alike: it never reads the blocks it inserts.
    void Insert(std::size_t position, std::string_view block) {
        assert(position - 1 >= copied_);
        if (filter_ != nullptr && !filter_->Admit(position - 1)) {
            return;
        }
        changed_ = true;
        Append(position - 1, block);
    }

    // Reads tokens until one equals terminator. False when the text ends first: the whole pass
    // then ends at once. The same holds for every loop below that waits for a terminator.
    bool SkipPast(std::string_view terminator) {
        for (;;) {
            const std::string_view token = Read(scan_);
            if (token.empty()) {
                return false;
            }
            if (token == terminator) {
                return true;
            }
        }
    }

    // Top level: tokens are read in pairs between the constructs it recognises.
    bool TopLevelStep() {
        const std::string_view first = Read(scan_);
        if (first == "/") {
            const std::string_view second = Read(scan_);
            if (second == "/") {
                while (scan_ <= n_ && !IsLineEnd(text_[scan_ - 1])) {
                    ++scan_;
                }
            } else if (second == "*") {
                return SkipBlockComment();
            }
            return true;
        }
        if (first == "package" || first == "import") {
            return SkipPast(";");
        }
        if (first == "class" || Read(scan_) == "class") {
            return ClassBranch();
        }
        return true;
    }

    // After "/" and "*": up to the tokens "*" and "/". The token right after the opening pair
    // may already be the closing "*", so "/**/" is a whole comment.
    bool SkipBlockComment() {
        std::string_view previous = Read(scan_);
        if (previous.empty()) {
            return false;
        }
        for (;;) {
            const std::string_view token = Read(scan_);
            if (token.empty()) {
                return false;
            }
            if (previous == "*" && token == "/") {
                return true;
            }
            previous = token;
        }
    }

    bool ClassBranch() {
        Insert(lineStart_(scan_), header_);
        return SkipPast("{") && MemberLoop();
    }

    bool MemberLoop() {
        for (;;) {
            std::size_t lookAhead = scan_;
            std::string_view terminator;
            do {
                terminator = Read(lookAhead);
                if (terminator.empty()) {
                    return false;
                }
            } while (terminator != ";" && terminator != "{" && terminator != "}");

            if (terminator == ";") {
                Read(scan_);
                Insert(lineStart_(scan_), kFieldComment);
                scan_ = lookAhead;
            } else if (terminator == "{") {
                if (!Method()) {
                    return false;
                }
            } else {
                // The class body has ended; the top level reads its "}" next.
                return true;
            }
        }
    }

    bool Method() {
        std::size_t member = scan_;
        Read(member);
        const std::size_t insertAt = lineStart_(member);

        std::string_view type;
        do {
            type = Read(scan_);
        } while (IsModifier(type));
        const bool hasReturn = type != "void";
        Read(scan_); // the method's name, unused

        std::string comment(kMethodCommentHead);
        if (Read(scan_) == "(") {
            for (;;) {
                std::string_view parameterType = Read(scan_);
                if (parameterType == ")") {
                    break;
                }
                if (parameterType == ",") {
                    parameterType = Read(scan_);
                }
                const std::string_view name = parameterType.empty() ? "" : Read(scan_);
                if (name.empty()) {
                    return false;
                }
                comment += "     * @param     ";
                comment += name;
                comment += " \r\n";
            }
        }
        if (hasReturn) {
            comment += kReturnLine;
        }
        std::string_view last = Read(scan_);
        if (last == "throws") {
            for (;;) {
                last = Read(scan_);
                if (last.empty()) {
                    return false;
                }
                if (last == "{") {
                    break;
                }
                if (last != ",") {
                    comment += "     * @exception ";
                    comment += last;
                    comment += "\r\n     *              \r\n";
                }
            }
        }
        comment += kCommentEnd;
        Insert(insertAt, comment);

        // The body: up to its "{", then over it by counting braces.
        while (scan_ <= n_ && last != "{") {
            last = Read(scan_);
        }
        std::int64_t depth = 1;
        while (scan_ <= n_ && depth != 0) {
            const std::string_view token = Read(scan_);
            if (token == "{") {
                ++depth;
            } else if (token == "}") {
                --depth;
            }
        }
        return true;
    }

    std::string_view text_;
    std::size_t n_;
    std::string header_;
    TLineStartFinder lineStart_;
    TInsertionFilter* filter_;
    std::size_t scan_ = 1;
    bool changed_ = false;
    std::string result_;
    // The 0-based offset in text_ up to which the text has been passed on to the result.
    std::size_t copied_ = 0;
};

} // namespace

void InsertDocComments(TStringList& document, std::string_view author, std::string_view version,
                       TInsertionFilter* filter) {
    TCommentPass pass(document.Text(), author, version, filter);
    pass.Run();
    if (pass.Changed()) {
        document.SetText(pass.TakeResult());
    }
}

void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version,
                 TInsertionFilter* filter, TRewrittenFiles* rewritten) {
    try {
        TSourceFile file(fileName);
        // Claimed as soon as it is open, so that no other name of it is taken on meanwhile.
        if (rewritten != nullptr && !rewritten->Claim(file.Identity())) {
            return;
        }
        TStringList lines;
        lines.SetText(file.Read());
        InsertDocComments(lines, author, version, filter);
        file.Save(lines.Text());
        if (rewritten != nullptr) {
            rewritten->Record(file.Identity());
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(fileName);
    }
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
    quillmark::ProcessFile(fileName, FAuthor, FVersion, careful, &FRewrittenFiles);
}

} // namespace quillmark
