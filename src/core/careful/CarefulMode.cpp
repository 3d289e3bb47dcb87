#include "core/careful/CarefulMode.h"

#include "core/text/ByteClasses.h"

#include <cassert>

namespace quillmark {

TLeftOutCounts& TLeftOutCounts::operator+=(const TLeftOutCounts& other) {
    insideCommentsOrStrings += other.insideCommentsOrStrings;
    alreadyDocumented += other.alreadyDocumented;
    return *this;
}

void TCarefulMode::BeginText(std::string_view text) {
    FLexed.Build(text);
    FRegion = 0;
    FAnnotation = 0;
    FMade.clear();
    FAsked = false;
}

TCarefulDecision TCarefulMode::Decide(std::size_t offset) {
    assert(!FAsked || offset >= FLastOffset);
    TCarefulDecision decision;
    if (FAsked && offset == FLastOffset) {
        // Rules 1 to 3 read only the text, so they decide as before; an insertion made here
        // before now brings in rule 4.
        decision = FLastDecision == TCarefulDecision::Insert ? TCarefulDecision::AlreadyDocumented
                                                             : FLastDecision;
    } else {
        decision = Judge(offset);
    }
    FAsked = true;
    FLastOffset = offset;
    FLastDecision = decision;
    switch (decision) {
    case TCarefulDecision::Insert:
        FMade.push_back(offset);
        break;
    case TCarefulDecision::InsideCommentOrString:
        ++FLeftOut.insideCommentsOrStrings;
        break;
    case TCarefulDecision::AlreadyDocumented:
        ++FLeftOut.alreadyDocumented;
        break;
    }
    return decision;
}

TCarefulDecision TCarefulMode::Judge(std::size_t q) {
    const auto& regions = FLexed.Regions();
    const auto& annotations = FLexed.Annotations();
    while (FRegion < regions.size() && regions[FRegion].end <= q) {
        ++FRegion;
    }
    if (FRegion < regions.size() && regions[FRegion].start < q) {
        return TCarefulDecision::InsideCommentOrString;
    }
    while (FAnnotation < annotations.size() && annotations[FAnnotation].end <= q) {
        ++FAnnotation;
    }
    const bool insideAnnotation =
        FAnnotation < annotations.size() && annotations[FAnnotation].start < q;
    if (!insideAnnotation && (DocCommentAfter(q) || DocCommentOrInsertionBefore(q))) {
        return TCarefulDecision::AlreadyDocumented;
    }
    return TCarefulDecision::Insert;
}

// Rule 2: from q over blanks and whole annotations to the start of a doc comment.
bool TCarefulMode::DocCommentAfter(std::size_t q) const {
    const std::string_view text = FLexed.Text();
    const auto& regions = FLexed.Regions();
    const auto& annotations = FLexed.Annotations();
    std::size_t x = q;
    std::size_t a = FAnnotation;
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
    std::size_t r = FRegion;
    while (r < regions.size() && regions[r].start < x) {
        ++r;
    }
    return r < regions.size() && regions[r].start == x && regions[r].doc;
}

// Rules 3 and 4: back from q over blanks and whole annotations, meeting an insertion made on the
// way, or arriving at the end of a doc comment.
bool TCarefulMode::DocCommentOrInsertionBefore(std::size_t q) const {
    const std::string_view text = FLexed.Text();
    const auto& regions = FLexed.Regions();
    const auto& annotations = FLexed.Annotations();
    std::size_t x = q;
    std::size_t a = FAnnotation; // annotations before a end at or before x
    std::size_t m = FMade.size();
    for (;;) {
        // An insertion passed over lay inside an annotation, not between whole ones.
        while (m > 0 && FMade[m - 1] > x) {
            --m;
        }
        if (m > 0 && FMade[m - 1] == x) {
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
    std::size_t r = FRegion; // regions before r end at or before q
    while (r > 0 && regions[r - 1].end > x) {
        --r;
    }
    return r > 0 && regions[r - 1].end == x && regions[r - 1].doc;
}

} // namespace quillmark
