// What the reader finds, one table of small sources per kind of declaration.
#include "DeclarationNames.h"
#include "DeclarationSummary.h"

#include <gtest/gtest.h>

namespace quillmark::java::test {
namespace {

TEST(DeclarationTables, Types) {
    CheckSummaries({
        {"package a.b; import java.util.*; import static java.lang.Math.max; class A {}",
         {"class A"}},
        {"@Deprecated package a; class A {}", {"class A"}},
        {"public final class A<T extends Comparable<? super T>, K> extends B<T> implements C, "
         "D<K> {}",
         {"class A<T,K>"}},
        {"interface I<T extends A & B<T>> extends J, K {}", {"interface I<T>"}},
        {"sealed interface S permits A, B {} non-sealed class A implements S {} final class B "
         "implements S {}",
         {"interface S", "class A", "class B"}},
        {"enum E implements I { }", {"enum E"}},
        {"@Retention(RUNTIME) public @interface Note { }", {"annotation Note"}},
        {"record Point(int x, @Min(0) int y) implements P {}", {"record Point(x,y)"}},
        {"record Pair<A, B>(A first, B... rest) {}", {"record Pair<A,B>(first,rest)"}},
        {"class Outer { static class Inner { interface Deep { enum E { X } } } record R() {} }",
         {"class Outer", "  class Inner", "    interface Deep", "      enum E",
          "        constant X", "  record R()"}},
        {"class A {} ; ; class B {}", {"class A", "class B"}},
        // "record", "sealed" and "permits" are names where they do not start a declaration.
        {"class A { record r; int sealed; void permits(record record) {} }",
         {"class A", "  field r", "  field sealed", "  method permits(record) void"}},
    });
}

TEST(DeclarationTables, Fields) {
    CheckSummaries({
        {"class A { int a, b = 2; }", {"class A", "  field a,b"}},
        {"class A { int a[], b[][] = {{1, 2}}, c; }", {"class A", "  field a,b,c"}},
        {"class A { private static final Map<String, List<Integer>> m = new HashMap<String, "
         "List<Integer>>(), n; }",
         {"class A", "  field m,n"}},
        {"class A { List<A> l = Collections.<A, B>pick(x, y), k = a < b ? c : d, j = a > b; }",
         {"class A", "  field l,k,j"}},
        {"class A { Runnable r = () -> { int x, y; class L { int z; } }, s = new Runnable() { "
         "public void run() {} }; }",
         {"class A", "  field r,s"}},
        {"class A { int k = switch (x) { case 1, 2 -> 3; default -> { yield 4; } }, j; }",
         {"class A", "  field k,j"}},
        {"class A { @Nullable String @A [] s = null; java.util.Map.@B Entry<K, V> e; }",
         {"class A", "  field s", "  field e"}},
        {"interface I { int X = 1, Y = 2; }", {"interface I", "  field X,Y"}},
    });
}

TEST(DeclarationTables, MethodsAndConstructors) {
    CheckSummaries({
        {"class A { void f() {} int g(int a, String... b) { return 0; } }",
         {"class A", "  method f() void", "  method g(a,b)"}},
        {"class A { public <T extends Comparable<? super T>> T max(final T a, @Nonnull T b) "
         "throws java.io.IOException, X { return a; } }",
         {"class A", "  method max<T>(a,b) throws java.io.IOException,X"}},
        {"class A { int[] a(int[] x, int y[])[] { return null; } }",
         {"class A", "  method a(x,y)"}},
        {"class A { Map<String, Map<K, List<V>>> m(Map<K, V> a, List<? extends Number>... b) "
         "{ return null; } }",
         {"class A", "  method m(a,b)"}},
        {"class A { A() {} <T> A(T t) throws E {} public A(int a, int b) { this(); } }",
         {"class A", "  constructor A()", "  constructor A<T>(t) throws E",
          "  constructor A(a,b)"}},
        {"class Outer { class Inner { Inner(Outer Outer.this, int a) {} void f(Inner this) {} "
         "} }",
         {"class Outer", "  class Inner", "    constructor Inner(a)", "    method f() void"}},
        {"abstract class A { abstract void f(); native int g(); synchronized strictfp void h() "
         "{} @Override public String toString() { return \"\"; } @java.lang.Override public "
         "int hashCode() { return 0; } }",
         {"class A", "  method f() void", "  method g()", "  method h() void",
          "  method toString() @Override", "  method hashCode() @Override"}},
        {"interface I { void f(); default void g() {} static int h() { return 1; } private "
         "void k() {} }",
         {"interface I", "  method f() void", "  method g() void", "  method h()",
          "  method k() void"}},
        {"class A { void f(final @A(x = {1, 2}) java.util.List<@B String> a) {} }",
         {"class A", "  method f(a) void"}},
    });
}

TEST(DeclarationTables, Records) {
    CheckSummaries({
        {"record R(int x, int y) { public R { if (x < 0) throw new E(); } static int n; }",
         {"record R(x,y)", "  constructor R(x,y)", "  field n"}},
        {"record R(int x) { R(int x) { this.x = x; } R() { this(0); } int twice() { return "
         "2 * x; } }",
         {"record R(x)", "  constructor R(x)", "  constructor R()", "  method twice()"}},
        {"record R<T>(@A T value, T... more) implements Comparable<R<T>> { record S() {} }",
         {"record R<T>(value,more)", "  record S()"}},
    });
}

TEST(DeclarationTables, EnumConstants) {
    CheckSummaries({
        {"enum E { A, B, C }", {"enum E", "  constant A", "  constant B", "  constant C"}},
        {"enum E { A, B, }", {"enum E", "  constant A", "  constant B"}},
        {"enum E { ; int x; }", {"enum E", "  field x"}},
        {"enum E { , }", {"enum E"}},
        {"enum E { @Deprecated A(1, \"}\"), B(2) { int f() { return 3; } class L {} }; E(int "
         "v) {} int f() { return v; } }",
         {"enum E", "  constant A", "  constant B", "  constructor E(v)", "  method f()"}},
        {"enum E { A { }, B; static { } { } }", {"enum E", "  constant A", "  constant B"}},
    });
}

TEST(DeclarationTables, AnnotationElements) {
    CheckSummaries({
        {"@interface N { int value() default 1; String[] names() default {\"a\", \"b\"}; "
         "Class<?> type(); }",
         {"annotation N", "  element value()", "  element names()", "  element type()"}},
        {"@interface N { A inner() default @A(x = {@B(1), @B(2)}); int K = 3; enum Kind { X } }",
         {"annotation N", "  element inner()", "  field K", "  enum Kind", "    constant X"}},
    });
}

// Bodies are passed over: nothing inside them is a documented declaration.
TEST(DeclarationTables, BodiesArePassedOver) {
    CheckSummaries({
        {"class A { static { class L { int x; } } { new Object() { int y; }; } int z; }",
         {"class A", "  field z"}},
        {"class A { void f() { record R(int a) {} enum E { X } Runnable r = () -> { class B "
         "{} }; String s = \"\"\"\n  } class Q {\n  \"\"\"; char c = '}'; } int g; }",
         {"class A", "  method f() void", "  field g"}},
        {"class A { void f() { switch (x) { case 1 -> { } default -> { } } } }",
         {"class A", "  method f() void"}},
    });
}

TEST(DeclarationTables, ModuleDeclarationHasNone) {
    for (std::string_view source :
         {"module a.b { requires c; exports a.b; }", "import x.Y; @Deprecated open module m { }"}) {
        SCOPED_TRACE(source);
        const TReadResult result = ReadDeclarations(source);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.declarations.empty());
    }
}

struct TAccessCase {
    std::string_view source;
    // "name own/effective" for each declaration.
    std::vector<std::string> expected;
};

TEST(DeclarationTables, AccessLevels) {
    const std::vector<TAccessCase> cases = {
        {"public class A { public int a; protected int b; int c; private int d; }",
         {"A public/public", "a public/public", "b protected/protected", "c package/package",
          "d private/private"}},
        {"class A { public class B { public void f() {} } }",
         {"A package/package", "B public/package", "f public/package"}},
        {"public interface I { int X = 1; void f(); private void g() {} class C { int y; } }",
         {"I public/public", "X public/public", "f public/public", "g private/private",
          "C public/public", "y package/package"}},
        {"public @interface N { int value(); }", {"N public/public", "value public/public"}},
        {"public class A { protected enum E { X; E() {} public void f() {} } }",
         {"A public/public", "E protected/protected", "X protected/protected", "E private/private",
          "f public/protected"}},
        {"public class A { private static class P { public static class Q { public int z; } } }",
         {"A public/public", "P private/private", "Q public/private", "z public/private"}},
        {"public record R(int x) { R { } public R(int x, int y) { this(x); } }",
         {"R public/public", "R package/package", "R public/public"}},
    };
    for (const TAccessCase& c : cases) {
        SCOPED_TRACE(c.source);
        const TReadResult result = ReadDeclarations(c.source);
        ASSERT_TRUE(result.ok);
        std::vector<std::string> levels;
        for (const TDeclaration& declaration : result.declarations) {
            levels.push_back(declaration.name + ' ' + AccessName(declaration.access) + '/' +
                             AccessName(declaration.level));
        }
        EXPECT_EQ(levels, c.expected);
    }
}

} // namespace
} // namespace quillmark::java::test
