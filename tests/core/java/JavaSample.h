// A source with most of what the reader and the lexer meet, for the tests that cut and mutate it.
#pragma once

#include <string_view>

namespace quillmark::java::test {

inline constexpr std::string_view kSample = R"(/*
 * A source with most of what the reader meets.
 */
package org.example.shapes;

import java.util.*;
import static java.lang.Math.max;

/** Shapes. */
@SuppressWarnings({"unchecked", "rawtypes"})
public sealed interface Shape<T extends Comparable<? super T>> permits Circle, Square {
    /** The area. */
    double area();

    default String describe() { return "shape \"" + area() + "\" {"; }

    /// A markdown comment
    /// over two lines.
    static <K, V extends List<K>> Map<K, V> index(Collection<? extends V> values) throws java.io.IOException {
        return new HashMap<K, V>();
    }
}

record Circle(@Deprecated double r, int... tags) implements Shape<Circle> {
    Circle {
        if (r < 0) throw new IllegalArgumentException('}' + "");
    }
    public double area() { return Math.PI * r * r; }
}

final class Square implements Shape<Square> {
    private final int a, b[] = {1, 2}, c = switch (x) { case 1, 2 -> 3; default -> 4; };
    static { System.out.println("""
        text { block ( with " quotes \"""
        """); }
    Square(Square this, int side) { }
    @Override public double area() { Runnable r = () -> { class Local { int z; } }; return 0; }
}

enum Color implements java.io.Serializable {
    RED("r") { @Override String code() { return "R"; } }, GREEN("g"), /** blue */ BLUE("b");
    private final String c;
    Color(String c) { this.c = c; }
    String code() { return c; }
}

@interface Tag { String value() default "\u0041"; int[] ids() default {1, 2}; }
)";

} // namespace quillmark::java::test
