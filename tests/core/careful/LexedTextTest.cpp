#include "core/careful/LexedText.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmark {
namespace {

TEST(LexedText, RegionsAndOutermostAnnotationsInTextOrder) {
    TLexedText lexed;
    // 0         1         2         3         4
    // 0123456789012345678901234567890123456789012345
    // /**/ /** d */ "a\"" 'b' @A(@B("(")) @C.d(@E x
    lexed.Build("/**/ /** d */ \"a\\\"\" 'b' @A(@B(\"(\")) @C.d(@E x");
    EXPECT_EQ(lexed.Regions(),
              (std::vector<TRegion>{{0, 4, false}, {5, 13, true}, {14, 19}, {20, 23}, {30, 33}}));
    // @A's list closes and takes @B in; @C.d's never does, so it is its name alone and @E stands
    // by itself.
    EXPECT_EQ(lexed.Annotations(), (std::vector<TSpan>{{24, 35}, {36, 40}, {41, 43}}));

    lexed.Build("/**x");
    EXPECT_EQ(lexed.Regions(), (std::vector<TRegion>{{0, 4, true}}));
    lexed.Build("@ A @1 @interface @a.");
    EXPECT_EQ(lexed.Annotations(), (std::vector<TSpan>{{18, 20}}));
}

} // namespace
} // namespace quillmark
