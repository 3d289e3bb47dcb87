// Java of current releases that the reader follows: patterns and method references in
// initializers, the end-of-file mark, the controls an identifier ignores, module imports and
// compact source files.
#include "DeclarationNames.h"
#include "DeclarationSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillmark::java::test {
namespace {

using namespace std::literals;

TEST(CurrentJava, InitializersWithTypeArguments) {
    CheckSummaries({
        {"class A { boolean b = o instanceof Map<?, ?> m, c = o instanceof final List<String>; }",
         {"class A", "  field b,c"}},
        {"class A { boolean b = o instanceof Pair<String, Integer>(var x, var y) && x != null; "
         "int c; }",
         {"class A", "  field b", "  field c"}},
        {"class A { Supplier<Map<String, Integer>> s = HashMap<String, Integer>::new, t; }",
         {"class A", "  field s,t"}},
        {"class A { Function<Integer, int[]> f = int[]::new; Object g = List<Map<K, V>>::of; }",
         {"class A", "  field f", "  field g"}},
        // A comparison and a comma before "::" are no type arguments.
        {"class A { boolean a = x < y, b = p > q; Runnable r = this::run; }",
         {"class A", "  field a,b", "  field r"}},
    });
}

TEST(CurrentJava, EndOfFileMarkAndIgnorableControls) {
    CheckSummaries({
        {"class A { int x; }\x1a", {"class A", "  field x"}},
        // The mark ends the text wherever a token would begin, whatever follows it.
        {"class A { int x; }\n\x1a\r\n", {"class A", "  field x"}},
        {"class A { int x; }\x1a not ( Java", {"class A", "  field x"}},
        // Inside an identifier it is ignored, as the other controls are.
        {"class A { int a\0b, c\x1a"
         "d = a\x7f"
         "b; void f() { a\x01 = 1; } }"sv,
         {"class A",
          "  field a\0b,c\x1a"
          "d"s,
          "  method f() void"}},
        {R"(class A { int a\u0000b; })", {"class A", R"(  field a\u0000b)"}},
    });
    for (const std::string_view source :
         {"class A { }\x01", "class A { void f() { \x1a } }", "class A { \x1a }"}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(ReadDeclarations(source).ok);
    }
}

TEST(CurrentJava, ModuleImports) {
    CheckSummaries({
        {"import module java.base;\nimport module java.sql; import java.util.List;\nclass A {}",
         {"class A"}},
        // A package named "module" is imported as any other.
        {"import module.sub.Type; import static module.Util.*; class A {}", {"class A"}},
    });
}

// A compact source file's members are those of an implicitly declared class of package access:
// one level deeper than a top-level type, and never wider than package.
TEST(CurrentJava, CompactSourceFiles) {
    const std::string_view source =
        "import java.util.*;\n"
        "record Point(int x) {}\n"
        "/** Counter. */\n"
        "public int counter = 0, other;\n"
        "void main() { IO.println(counter); }\n"
        "static <T> List<T> twice(T t) throws Exception { return null; }\n"
        "class Helper { private int h; }\n";
    const TReadResult result = ReadDeclarations(source);
    ASSERT_TRUE(result.ok) << "fails at line " << result.errorLine;
    std::vector<std::string> lines;
    for (const TDeclaration& declaration : result.declarations) {
        lines.push_back(Summary(declaration) + ' ' + AccessName(declaration.access) + ' ' +
                        AccessName(declaration.level) + (declaration.docComment ? " doc" : ""));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "  record Point(x) package package",
                         "  field counter,other public package doc",
                         "  method main() void package package",
                         "  method twice<T>(t) throws Exception package package",
                         "  class Helper package package",
                         "    field h private private",
                     }));
    // Without a method it is not Java; a "}" closes no implicit class.
    for (const std::string_view wrong : {"int x;", "void main() {} }", "int x; class A {}"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(ReadDeclarations(wrong).ok);
    }
}

} // namespace
} // namespace quillmark::java::test
