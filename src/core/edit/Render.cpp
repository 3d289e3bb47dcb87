#include "core/edit/Render.h"

#include "core/text/Lines.h"

#include <cassert>

namespace quillmark {

namespace {

// Lines of the plan with each of their CR LF made lineEnd. Lines that would begin with an LF
// right after a lone CR of the input (the field comment's empty line, in a file whose first
// line end is LF) keep CR LF on that first line, so that the CR stays a line end of its own.
void AppendInLineEnds(std::string& text, std::string_view lines, std::string_view lineEnd,
                      bool afterLoneCr) {
    if (lineEnd == kCrLf) {
        text.append(lines);
        return;
    }
    for (std::size_t from = 0; from < lines.size();) {
        const std::size_t crLf = lines.find(kCrLf, from);
        assert(crLf != std::string_view::npos);
        text.append(lines.substr(from, crLf - from));
        const bool keepCrLf = crLf == 0 && afterLoneCr && lineEnd.front() == '\n';
        text.append(keepCrLf ? kCrLf : lineEnd);
        from = crLf + kCrLf.size();
    }
}

// Gives the input's byte edits to a sink, one by one, while the input's lines are walked beside
// their offsets in the joined text. Only a replacement waits, until the walk reaches its end.
class TInputEditBuilder {
public:
    TInputEditBuilder(std::string_view input, const TEditPlan& plan, TLineEndMode mode,
                      const TByteEditSink& sink)
        : FInput(input), FPlan(plan), FMode(mode), FSink(sink) {}

    void Build() {
        std::size_t joined = 0;
        // The line end of the last line walked that has one; LF before the first.
        std::string_view lastLineEnd = "\n";
        for (std::size_t from = 0; from < FInput.size();) {
            const std::size_t lineEnd = LineEndFrom(FInput, from);
            const std::size_t past = PastLineEnd(FInput, lineEnd);
            const std::string_view ending = FInput.substr(lineEnd, past - lineEnd);
            // Lines put in before a line take its line end; before a last line without one,
            // the line end of the line before.
            AtLineStart(joined, from, ending.empty() ? lastLineEnd : ending);
            if (!FReplacing && FMode == TLineEndMode::CrLf && ending != kCrLf) {
                TByteEdit crLf{lineEnd, past, std::string(kCrLf)};
                FSink(crLf);
            }
            lastLineEnd = ending.empty() ? lastLineEnd : ending;
            joined += lineEnd - from + kCrLf.size();
            from = past;
        }
        AtLineStart(joined, FInput.size(), lastLineEnd);
        assert(FNext == FPlan.Edits().size()); // every edit lies on line starts
        assert(!FReplacing);
    }

private:
    // At the input's offset at, which the joined offset joined stands for: ends the replacement
    // that ends there, then begins the edits that start there, their lines ended as keptLineEnd
    // in the kept form. Edits at one place share one byte edit.
    void AtLineStart(std::size_t joined, std::size_t at, std::string_view keptLineEnd) {
        if (FReplacing && FReplacement.end == joined) {
            FReplacement.end = at;
            FReplacing = false;
            FSink(FReplacement);
        }
        const std::vector<TLineEdit>& edits = FPlan.Edits();
        if (FNext == edits.size() || edits[FNext].start != joined) {
            return;
        }
        TByteEdit edit{at, at, {}};
        const std::string_view lineEnd = FMode == TLineEndMode::Keep ? keptLineEnd : kCrLf;
        const bool afterLoneCr = at > 0 && FInput[at - 1] == '\r' && FMode == TLineEndMode::Keep;
        for (bool first = true; FNext < edits.size() && edits[FNext].start == joined;
             first = false) {
            const TLineEdit& next = edits[FNext++];
            AppendInLineEnds(edit.text, FPlan.LinesOf(next), lineEnd, afterLoneCr && first);
            if (!next.IsInsertion()) {
                // Its end is in joined offsets until the walk reaches it.
                edit.end = next.end;
                FReplacing = true;
                FReplacement = std::move(edit);
                return;
            }
        }
        FSink(edit);
    }

    std::string_view FInput;
    const TEditPlan& FPlan;
    const TLineEndMode FMode;
    const TByteEditSink& FSink;
    // The replacement whose end the walk has not reached yet.
    TByteEdit FReplacement;
    std::size_t FNext = 0;
    bool FReplacing = false;
};

} // namespace

std::string RenderJoined(std::string_view joined, const TEditPlan& plan) {
    std::string output;
    output.reserve(
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(joined.size()) + plan.Growth()));
    std::size_t copied = 0;
    for (const TLineEdit& edit : plan.Edits()) {
        output.append(joined.substr(copied, edit.start - copied));
        output.append(plan.LinesOf(edit));
        copied = edit.end;
    }
    output.append(joined.substr(copied));
    return output;
}

void ForEachInputEdit(std::string_view input, const TEditPlan& plan, TLineEndMode mode,
                      const TByteEditSink& sink) {
    TInputEditBuilder(input, plan, mode, sink).Build();
}

std::vector<TByteEdit> InputEdits(std::string_view input, const TEditPlan& plan,
                                  TLineEndMode mode) {
    std::vector<TByteEdit> edits;
    ForEachInputEdit(input, plan, mode, [&](TByteEdit& edit) { edits.push_back(std::move(edit)); });
    return edits;
}

std::string ApplyEdits(std::string_view input, const std::vector<TByteEdit>& edits) {
    std::size_t size = input.size();
    for (const TByteEdit& edit : edits) {
        size += edit.text.size() - (edit.end - edit.start);
    }
    std::string output;
    output.reserve(size);
    std::size_t copied = 0;
    for (const TByteEdit& edit : edits) {
        output.append(input.substr(copied, edit.start - copied));
        output.append(edit.text);
        copied = edit.end;
    }
    output.append(input.substr(copied));
    return output;
}

} // namespace quillmark
