#include "CarefulMode.h"

#include <cassert>

namespace quillmark {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

TLeftOutCounts& TLeftOutCounts::operator+=(const TLeftOutCounts& other) {
    insideCommentsOrStrings += other.insideCommentsOrStrings;
    alreadyDocumented += other.alreadyDocumented;
    return *this;
}

void TCarefulMode::BeginText(std::string_view text) {
    lexed_.Build(text);
    region_ = 0;
    annotation_ = 0;
    made_.clear();
    asked_ = false;
}

TCarefulDecision TCarefulMode::Decide(std::size_t offset) {
    assert(!asked_ || offset >= lastOffset_);
    TCarefulDecision decision;
    if (asked_ && offset == lastOffset_) {
        // Rules 1 to 3 read only the text, so they decide as before; an insertion made here
        // before now brings in rule 4.
        decision = lastDecision_ == TCarefulDecision::Insert ? TCarefulDecision::AlreadyDocumented
                                                             : lastDecision_;
    } else {
        decision = Judge(offset);
    }
    asked_ = true;
    lastOffset_ = offset;
    lastDecision_ = decision;
    switch (decision) {
    case TCarefulDecision::Insert:
        made_.push_back(offset);
        break;
    case TCarefulDecision::InsideCommentOrString:
        ++leftOut_.insideCommentsOrStrings;
        break;
    case TCarefulDecision::AlreadyDocumented:
        ++leftOut_.alreadyDocumented;
        break;
    }
    return decision;
}

TCarefulDecision TCarefulMode::Judge(std::size_t q) {
    const auto& regions = lexed_.Regions();
    const auto& annotations = lexed_.Annotations();
    while (region_ < regions.size() && regions[region_].end <= q) {
        ++region_;
    }
    if (region_ < regions.size() && regions[region_].start < q) {
        return TCarefulDecision::InsideCommentOrString;
    }
    while (annotation_ < annotations.size() && annotations[annotation_].end <= q) {
        ++annotation_;
    }
    const bool insideAnnotation =
        annotation_ < annotations.size() && annotations[annotation_].start < q;
    if (!insideAnnotation && (DocCommentAfter(q) || DocCommentOrInsertionBefore(q))) {
        return TCarefulDecision::AlreadyDocumented;
    }
    return TCarefulDecision::Insert;
}

// Rule 2: from q over blanks and whole annotations to the start of a doc comment.
bool TCarefulMode::DocCommentAfter(std::size_t q) const {
    const std::string_view text = lexed_.Text();
    const auto& regions = lexed_.Regions();
    const auto& annotations = lexed_.Annotations();
    std::size_t x = q;
    std::size_t a = annotation_;
    for (;;) {
        while (x < text.size() && IsBlank(text[x])) {
            ++x;
        }
        if (a < annotations.size() && annotations[a].start == x) {
            x = annotations[a++].end;
        } else {
            break;
        }
    }
    std::size_t r = region_;
    while (r < regions.size() && regions[r].start < x) {
        ++r;
    }
    return r < regions.size() && regions[r].start == x && regions[r].doc;
}

// Rules 3 and 4: back from q over blanks and whole annotations, meeting an insertion made on the
// way, or arriving at the end of a doc comment.
bool TCarefulMode::DocCommentOrInsertionBefore(std::size_t q) const {
    const std::string_view text = lexed_.Text();
    const auto& regions = lexed_.Regions();
    const auto& annotations = lexed_.Annotations();
    std::size_t x = q;
    std::size_t a = annotation_; // annotations before a end at or before x
    std::size_t m = made_.size();
    for (;;) {
        // An insertion passed over lay inside an annotation, not between whole ones.
        while (m > 0 && made_[m - 1] > x) {
            --m;
        }
        if (m > 0 && made_[m - 1] == x) {
            return true;
        }
        if (x > 0 && IsBlank(text[x - 1])) {
            --x;
        } else if (a > 0 && annotations[a - 1].end == x) {
            x = annotations[--a].start;
        } else {
            break;
        }
    }
    std::size_t r = region_; // regions before r end at or before q
    while (r > 0 && regions[r - 1].end > x) {
        --r;
    }
    return r > 0 && regions[r - 1].end == x && regions[r - 1].doc;
}

} // namespace quillmark
