// The coarse comment pass: doc comment skeletons before every class, field and method that the
// token scanner finds, as edits of the document's joined text.
#pragma once

#include "core/coarse/InsertionFilter.h"
#include "core/edit/EditPlan.h"
#include "core/text/TStringList.h"

#include <string_view>

namespace quillmark {

// Plans doc comment skeletons for a joined text (every line followed by CR LF): a class header
// with the author and version, an empty comment before each field, and a comment with @param,
// @return and @exception lines before each method, each an insertion at a line start, appended
// to plan in text order. A filter, when given, is asked before each insertion and may leave it
// out; without one the pass asks nothing.
void PlanDocComments(std::string_view text, std::string_view author, std::string_view version,
                     TEditPlan& plan, TInsertionFilter* filter = nullptr);

// Inserts the planned skeletons into the document.
void InsertDocComments(TStringList& document, std::string_view author, std::string_view version,
                       TInsertionFilter* filter = nullptr);

} // namespace quillmark
