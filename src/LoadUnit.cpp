#include "LoadUnit.h"

#include "platform/FileErrors.h"
#include "vxUtils.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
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

TCharClass ClassOf(char c) { return kClassOf[static_cast<unsigned char>(c)]; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

} // namespace

void NextToken(std::string_view text, std::size_t &position,
               std::string_view &token) {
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

void NextToken(std::string_view text, std::size_t &position,
               std::string &token) {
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

// A line break inside an author or version text would break the joined form of
// the document: each one (CR LF, CR or LF) becomes one space.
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

constexpr std::string_view kFieldComment =
    "\r\n    /**\r\n     * \r\n     */\r\n";
constexpr std::string_view kMethodCommentHead =
    "    /**\r\n     * \r\n     * \r\n";
constexpr std::string_view kReturnLine = "     * @return    \r\n";
constexpr std::string_view kCommentEnd = "     */\r\n";

bool IsModifier(std::string_view token) {
  return token == "private" || token == "public" || token == "protected" ||
         token == "static";
}

// LineStart for positions that never decrease, as the pass asks them: each call
// looks back only as far as the previous one, so all calls of a pass together
// read the text once.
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

// One pass over the text of a document. The text itself is never changed while
// the pass runs: every insertion lies at a line start before the scan position
// and at or after the previous insertion, so positions are kept in the original
// text and the insertions are recorded, to be merged into the result in one
// piece at the end. That keeps the pass linear in the text's size and gives
// exactly the text that inserting each block in turn would give.
class TCommentPass {
public:
  TCommentPass(std::string_view text, std::string_view author,
               std::string_view version)
      : text_(text), n_(text.size()), header_(ClassHeader(author, version)),
        lineStart_(text) {}

  void Run() {
    while (scan_ <= n_ && TopLevelStep()) {
    }
  }

  bool Changed() const { return !insertions_.empty(); }

  // The text with every recorded block inserted.
  std::string Result() const {
    std::string result;
    result.reserve(n_ + blocks_.size());
    std::size_t copied = 0;
    std::size_t blockBegin = 0;
    for (const auto &[at, blockEnd] : insertions_) {
      result.append(text_.substr(copied, at - copied));
      result.append(
          std::string_view(blocks_).substr(blockBegin, blockEnd - blockBegin));
      copied = at;
      blockBegin = blockEnd;
    }
    result.append(text_.substr(copied));
    return result;
  }

private:
  std::string_view Read(std::size_t &position) const {
    std::string_view token;
    NextToken(text_, position, token);
    return token;
  }

  // Records a block to go in front of the character at the 1-based position.
  void Insert(std::size_t position, std::string_view block) {
    assert(insertions_.empty() || position - 1 >= insertions_.back().first);
    blocks_.append(block);
    insertions_.emplace_back(position - 1, blocks_.size());
  }

  // Reads tokens until one equals terminator. False when the text ends first:
  // the whole pass then ends at once. The same holds for every loop below that
  // waits for a terminator.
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

  // After "/" and "*": up to the tokens "*" and "/". The token right after the
  // opening pair may already be the closing "*", so "/**/" is a whole comment.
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
  std::size_t scan_ = 1;
  std::string blocks_;
  // Where each block goes (0-based offset in text_) and where it ends in
  // blocks_.
  std::vector<std::pair<std::size_t, std::size_t>> insertions_;
};

} // namespace

void InsertDocComments(TStringList &document, std::string_view author,
                       std::string_view version) {
  TCommentPass pass(document.Text(), author, version);
  pass.Run();
  if (pass.Changed()) {
    document.SetText(pass.Result());
  }
}

void ProcessFile(const std::string &fileName, std::string_view author,
                 std::string_view version) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  InsertDocComments(lines, author, version);
  lines.SaveToFile(fileName);
}

namespace {

std::atomic<TProgressView *> waitForm{nullptr};

} // namespace

TProgressView *WaitForm() { return waitForm.load(); }

void SetWaitForm(TProgressView *view) { waitForm.store(view); }

TLoadThread::TLoadThread(std::string root, std::string mask, std::string author,
                         std::string version)
    : FRoot(std::move(root)), FMask(std::move(mask)),
      FAuthor(std::move(author)), FVersion(std::move(version)) {}

TLoadThread::~TLoadThread() { TerminateAndWait(); }

void TLoadThread::Execute() {
  BuildFileList(FRoot, FMask, FFiles);
  FCount = static_cast<std::int32_t>(FFiles.Count());
  for (std::int32_t i = 0; i < FCount; ++i) {
    if (Terminated()) {
      break;
    }
    FIndex = i + 1;
    Synchronize([this] { ShowProgress(); });
    ProcessFile(std::string(FFiles.Strings(static_cast<std::size_t>(i))));
  }
}

void TLoadThread::ShowProgress() {
  if (TProgressView *view = WaitForm()) {
    view->SetProgress(FIndex, FCount);
  }
}

void TLoadThread::ProcessFile(const std::string &fileName) {
  quillmark::ProcessFile(fileName, FAuthor, FVersion);
}

} // namespace quillmark
