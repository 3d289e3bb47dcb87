#include "LexResultText.h"

#include <sstream>

namespace quillmark::java::test {

std::string LexResultText(const TLexResult& result) {
    std::ostringstream out;
    out << "ok " << result.ok << " error " << result.errorOffset << '\n';
    for (const TToken& t : result.tokens) {
        out << "token " << static_cast<int>(t.kind) << ' ' << static_cast<int>(t.word) << ' '
            << t.start << ' ' << t.end << ' ' << t.docComment << '\n';
    }
    for (const TComment& c : result.comments) {
        out << "comment " << c.start << ' ' << c.end << ' ' << c.doc << '\n';
    }
    return out.str();
}

} // namespace quillmark::java::test
