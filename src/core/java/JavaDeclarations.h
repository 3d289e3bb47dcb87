// The declarations of a Java source file that a doc comment can document: types at any nesting
// (not local or anonymous ones), fields, methods, constructors, enum constants and annotation
// type elements, read in one pass over the file's bytes.
#pragma once

#include "core/java/ByteScan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark::java {

enum class TDeclarationKind : std::uint8_t {
    Class,
    Interface,
    Enum,
    Record,
    AnnotationType,
    Field,
    Method,
    Constructor,
    EnumConstant,
    AnnotationElement,
    // The package declaration of a compilation unit; javadoc documents it in package-info.java.
    Package
};

// Ordered widest to narrowest, so that the narrower of two levels is the greater one.
enum class TAccessLevel : std::uint8_t { Public, Protected, Package, Private };

// A byte range [start, end) of the source.
struct TSpan {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const TSpan&) const = default;
};

struct TDeclaration {
    // Made without zeroing it all first, as value-initialising it in a vector would.
    TDeclaration();

    TDeclarationKind kind = TDeclarationKind::Class;
    // The first name for a field that declares several.
    std::string name;
    // Fields: every declared name, in order. Others: empty.
    std::vector<std::string> names;
    // Its own access as the documentation sees it: members of interfaces and annotation types
    // are public unless private, enum constants are as visible as their enum, a constructor of
    // an enum without an access modifier is private.
    TAccessLevel access = TAccessLevel::Package;
    // The narrowest of its own access and that of every enclosing type.
    TAccessLevel level = TAccessLevel::Package;
    // Byte offset of its first annotation or modifier, else of its first token.
    std::size_t start = 0;
    // The byte offset where the line that holds start begins (TSourceLines gives its number).
    std::size_t lineStart = 0;
    // A token of other code lies on the same line before start, or the line begins inside a
    // comment opened on an earlier one: only blanks and comments that open on the line itself
    // may come before start.
    bool sharesLine = false;
    // Names only: "T", "K".
    std::vector<std::string> typeParameters;
    // Parameter names in order, without a receiver parameter; records and their compact
    // constructors: the record's component names.
    std::vector<std::string> parameters;
    // Thrown types as written, without type annotations, whitespace or comments.
    std::vector<std::string> thrown;
    // Methods: the result type is void. Constructors: true. Others: false.
    bool returnsVoid = false;
    // Annotated @Override or @java.lang.Override.
    bool isOverride = false;
    // The doc comment that javac attaches to it: the nearest doc comment between the token
    // before start and start.
    std::optional<TSpan> docComment;
    // 0 for top-level types, one more for each enclosing type.
    std::size_t depth = 0;

    bool operator==(const TDeclaration&) const = default;
};

// Defaulted here, not on its declaration, so that it is user-provided.
inline TDeclaration::TDeclaration() = default;

struct TReadResult {
    bool ok = true;
    // When not ok: the 1-based line where reading stopped (the line where an unterminated
    // comment, literal or bracket began, or the line of the token that is not Java there).
    std::size_t errorLine = 0;
    // In source order.
    std::vector<TDeclaration> declarations;
    // The package declaration, when there is one (kind Package, public, its name dotted): not
    // among the declarations, since javadoc takes its comment only in package-info.java.
    std::optional<TDeclaration> package;

    bool operator==(const TReadResult&) const = default;
};

struct TReadOptions {
    // A "///" comment, with the lines right after it whose first non-blank is "///", is a doc
    // comment (Java 23 and later).
    bool markdownDocComments = true;
    // A source whose unicode escapes stand only for characters that change nothing inside a
    // literal or comment is read as it stands, untranslated, when it reads so. Off, it is read
    // translated, as every other source with escapes is; the result is the same either way.
    bool readInertEscapesAsTheyStand = true;
    // How bracketed stretches are passed over: the fastest this CPU runs, unless a test or a
    // benchmark asks for another.
    detail::TByteScan byteScan = detail::FastestByteScan();
    // The most frequent shapes of import and package declarations are read by their bytes
    // rather than token by token. Either way reads every source alike: off only to compare.
    bool namesByBytes = true;
};

// Never fails on a module declaration: it has no declarations. The members of a compact source
// file (fields and methods outside any type) are those of a class of package access, one
// deeper than a top-level type.
TReadResult ReadDeclarations(std::string_view source);
TReadResult ReadDeclarations(std::string_view source, const TReadOptions& options);

// Reads one source after another as ReadDeclarations does, keeping the room of the declarations
// it read (their strings and vectors) for those of the next: once it has read a few sources, a
// further one costs few allocations.
struct TLexResult;

class TDeclarationReading {
public:
    TDeclarationReading();
    ~TDeclarationReading();
    TDeclarationReading(TDeclarationReading&&) noexcept;
    TDeclarationReading& operator=(TDeclarationReading&&) noexcept;

    // The result stays valid until the next Read.
    const TReadResult& Read(std::string_view source, const TReadOptions& options = {});
    // The result of the last Read, taken over.
    TReadResult Take() { return std::move(FResult); }

private:
    TReadResult FResult;
    // Declarations past those of the last result, kept for their room.
    std::vector<TDeclaration> FSpare;
    // The last lexer's tokens and comments, kept for their room.
    std::unique_ptr<TLexResult> FLexed;
};

} // namespace quillmark::java
