// Reads the declarations from the tokens of a Java source, lexed as they are needed. Bodies of
// methods and initializers, field initializers and enum constants' arguments and bodies are
// passed over by matching their brackets, byte by byte where no token of them was lexed yet.
// Nothing recurses: nested types are kept on an explicit stack of open type bodies, and brackets
// are matched with an explicit stack, so that no input can exhaust the call stack.
#include "core/java/JavaDeclarations.h"

#include "core/java/JavaCharacters.h"
#include "core/java/JavaKeywords.h"
#include "core/java/JavaLexer.h"
#include "core/java/SourceLines.h"
#include "core/java/UnicodeEscapes.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace quillmark::java {

namespace {

constexpr TWordId CloserOf(TWordId open) {
    return open == TWord("(").id   ? TWord(")").id
           : open == TWord("[").id ? TWord("]").id
                                   : TWord("}").id;
}

// Ends reading at an offset of the text where the source is not Java; caught in
// ReadDeclarations.
struct TReadFailure {
    std::size_t offset;
};

struct TModifiers {
    std::optional<TAccessLevel> access;
    bool isOverride = false;
};

// A type whose body is open.
struct TTypeFrame {
    TDeclarationKind kind;
    // The index of its declaration, which holds its name and a record's component names.
    std::size_t declaration;
    TAccessLevel access;
    TAccessLevel level;
    // The depth of its members.
    std::size_t depth;
    // The token of its name, and of the body's "{".
    std::size_t nameToken;
    std::size_t openToken;
    // An enum's body before the ";" or "}" that ends its constants.
    bool inEnumConstants;
};

class TDeclarationReader {
public:
    // Reads into declarations, whose elements it writes over before it adds any, taking
    // spare ones first (with the room of their strings and vectors) when it runs out of them.
    TDeclarationReader(std::string_view source, const TEscapedSource& escaped, TJavaLexer& lexer,
                       bool namesByBytes, std::vector<TDeclaration>& declarations,
                       std::vector<TDeclaration>& spare)
        : FSource(source), FEscaped(escaped), FText(escaped.Text()), FLexer(lexer),
          FNamesByBytes(namesByBytes), FDeclarations(declarations), FSpare(spare) {
        // A declaration for every few hundred bytes, as a rule.
        FDeclarations.reserve(source.size() / 256 + 4);
        FLexer.Token(0);
    }

    // Throws TReadFailure.
    void Run();
    // Leaves the declarations read, or none, and moves the elements past them to the spare ones.
    void Keep(bool read) {
        const std::size_t count = read ? FCount : 0;
        FSpare.insert(FSpare.end(), std::make_move_iterator(FDeclarations.begin() + count),
                      std::make_move_iterator(FDeclarations.end()));
        FDeclarations.resize(count);
    }
    std::optional<TDeclaration> TakePackage() { return std::move(FPackage); }

private:
    // The cursor, or a token ahead of it. The cursor's token is always lexed; looking past the
    // end gives the End token. The reference lasts until the next look further ahead.
    const TToken& Token(std::size_t ahead = 0) const {
        return ahead == 0 ? FLexer.Lexed(FPos) : FLexer.Token(FPos + ahead);
    }
    std::string_view TextOf(const TToken& token) const {
        return std::string_view(FText.data() + token.start, token.end - token.start);
    }
    std::string_view Peek(std::size_t ahead = 0) const { return TextOf(Token(ahead)); }
    // The token's bytes as the source spells them: a name written with unicode escapes keeps
    // them, so that a tag naming it reads as the name does.
    std::string_view SpellingOf(const TToken& token) const {
        if (FText.data() == FSource.data()) {
            return TextOf(token);
        }
        const std::size_t start = FEscaped.SourceOffset(token.start);
        return FSource.substr(start, FEscaped.SourceOffset(token.end) - start);
    }
    TWordId WordAt(std::size_t ahead = 0) const { return Token(ahead).word; }
    bool Is(TWord word, std::size_t ahead = 0) const { return WordAt(ahead) == word.id; }
    bool IsAnyOf(std::initializer_list<TWord> words, std::size_t ahead = 0) const {
        const TWordId at = WordAt(ahead);
        return std::any_of(words.begin(), words.end(), [at](TWord word) { return word.id == at; });
    }
    bool IsOpening() const { return IsAnyOf({"(", "[", "{"}); }
    bool IsClosing() const { return IsAnyOf({")", "]", "}"}); }
    bool IsIdentifier(std::size_t ahead = 0) const {
        return Token(ahead).kind == TTokenKind::Identifier;
    }
    bool IsName(std::size_t ahead = 0) const {
        const TToken& token = Token(ahead);
        return token.kind == TTokenKind::Identifier && !IsReservedWord(token.word);
    }
    bool AtEnd() const { return Token().kind == TTokenKind::End; }
    // Nothing after the cursor was lexed yet.
    bool AtLastLexed() const { return FPos + 1 == FLexer.Result().tokens.size(); }
    // Stops at the End token.
    void Advance(std::size_t count = 1) {
        FLexer.Token(FPos + count);
        FPos = std::min(FPos + count, FLexer.Result().tokens.size() - 1);
    }
    [[noreturn]] void Fail(std::size_t token) const {
        throw TReadFailure{FLexer.Token(token).start};
    }
    [[noreturn]] void FailHere() const { Fail(FPos); }
    void Expect(TWord word);
    // A view of the name as the source spells it, which lasts as long as the reader.
    std::string_view ExpectName();
    void SkipName();

    // Passing over.
    void SkipGroup();
    void SkipExpression();
    void SkipCreatedType();
    bool AtMethodReferenceType() const;
    void SkipTypeArguments();
    void SkipQualifiedName();
    void SkipAnnotation(TModifiers* modifiers);
    // Inline: most places it is asked for hold none.
    void SkipAnnotations() {
        while (Is("@") && !Is("interface", 1)) {
            SkipAnnotation(nullptr);
        }
    }
    void SkipDimensions();
    void SkipType();
    std::string TokensText(std::size_t from, std::size_t to) const;
    bool TokensSpell(std::size_t from, std::size_t to, std::string_view text) const;
    std::string ThrownType();

    // Reading.
    void TopLevelItem();
    void OpenImplicitClass();
    void SkipImported();
    std::string PackageName();
    void Member();
    void EnumConstants();
    TModifiers Modifiers();
    bool AtContextualModifier() const;
    bool AtTypeDeclaration() const;
    void TypeDeclaration(std::size_t first, const TModifiers& modifiers);
    void TypeParameters(std::vector<std::string>& names);
    void FormalParameters(std::vector<std::string>& names);
    bool AtPlainParameter() const;
    void MethodRest(std::size_t declaration);
    void FieldRest(std::size_t declaration);
    std::size_t Add(TDeclarationKind kind, std::size_t first, const TModifiers& modifiers,
                    std::string_view name);
    void Fill(TDeclaration& declaration, TDeclarationKind kind, std::size_t first,
              const TModifiers& modifiers, std::string_view name) const;
    bool LineBeginsInComment(std::size_t lineStart, std::size_t start) const;
    TAccessLevel OwnAccess(TDeclarationKind kind, const TModifiers& modifiers,
                           const TTypeFrame* parent) const;

    std::string_view FSource;
    const TEscapedSource& FEscaped;
    std::string_view FText;
    TJavaLexer& FLexer;
    std::size_t FPos = 0;
    bool FNamesByBytes;
    bool FModule = false;
    // The source is a compact one: FFrames begins with its implicit class, which no "}" closes.
    bool FImplicitClass = false;
    std::vector<TTypeFrame> FFrames;
    // The open brackets of SkipGroup, as token indices.
    std::vector<std::size_t> FOpen;
    // The declarations read are its first FCount elements.
    std::vector<TDeclaration>& FDeclarations;
    std::vector<TDeclaration>& FSpare;
    std::size_t FCount = 0;
    // The type parameters of a member, read before its kind is known.
    std::vector<std::string> FTypeParameters;
    std::optional<TDeclaration> FPackage;
};

void TDeclarationReader::Run() {
    while (!AtEnd() && !FModule) {
        if (FFrames.empty()) {
            TopLevelItem();
        } else {
            Member();
        }
    }
    if (FModule) {
        FCount = 0;
        return;
    }
    if (FFrames.size() > (FImplicitClass ? 1 : 0)) {
        Fail(FFrames.back().openToken);
    }
    // A compact source file declares a method, its main one, of its own.
    if (FImplicitClass && std::none_of(FDeclarations.begin(), FDeclarations.begin() + FCount,
                                       [](const TDeclaration& declaration) {
                                           return declaration.depth == 1 &&
                                                  declaration.kind == TDeclarationKind::Method;
                                       })) {
        Fail(FFrames.front().openToken);
    }
}

void TDeclarationReader::Expect(TWord word) {
    if (!Is(word)) {
        FailHere();
    }
    Advance();
}

std::string_view TDeclarationReader::ExpectName() {
    const std::string_view name = SpellingOf(Token());
    SkipName();
    return name;
}

// A name that is passed over: no copy of it is made.
void TDeclarationReader::SkipName() {
    if (!IsName()) {
        FailHere();
    }
    Advance();
}

// At an opening bracket: passes over it and up to after the bracket that matches it; by bytes
// when no token after it was lexed yet.
void TDeclarationReader::SkipGroup() {
    if (AtLastLexed()) {
        std::size_t stop = 0;
        if (!FLexer.SkipBracketed(stop)) {
            throw TReadFailure{stop};
        }
        Advance(2);
        return;
    }
    FOpen.clear();
    do {
        if (AtEnd()) {
            Fail(FOpen.empty() ? FPos : FOpen.back());
        }
        if (IsOpening()) {
            FOpen.push_back(FPos);
        } else if (IsClosing()) {
            if (FOpen.empty() || WordAt() != CloserOf(FLexer.Token(FOpen.back()).word)) {
                FailHere();
            }
            FOpen.pop_back();
        }
        Advance();
    } while (!FOpen.empty());
}

// Passes over an initializer or a default value, up to the "," or ";" that ends it outside
// brackets. Type arguments after "new", "." and "::", in the type after "instanceof" and before
// "::" are passed over as such, since their commas do not end the expression.
void TDeclarationReader::SkipExpression() {
    for (;;) {
        if (AtEnd()) {
            FailHere();
        }
        if (Token().kind != TTokenKind::Operator) {
            const TWordId word = WordAt();
            Advance();
            if (word == TWord("new").id) {
                SkipCreatedType();
            } else if (word == TWord("instanceof").id) {
                // A type, or the type of a pattern, whose binding or components come next.
                Modifiers();
                SkipType();
            } else if (Is("<") && AtMethodReferenceType()) {
                SkipTypeArguments();
            }
        } else if (IsAnyOf({",", ";"})) {
            return;
        } else if (IsOpening()) {
            SkipGroup();
        } else if (IsClosing()) {
            FailHere();
        } else if (IsAnyOf({".", "::"}) && Is("<", 1)) {
            Advance();
            SkipTypeArguments();
        } else {
            Advance();
        }
    }
}

// After "new": type arguments, annotations and the qualified name of the created type with its
// type arguments.
void TDeclarationReader::SkipCreatedType() {
    if (Is("<")) {
        SkipTypeArguments();
    }
    SkipAnnotations();
    if (!IsName()) {
        return;
    }
    Advance();
    for (;;) {
        if (Is("<")) {
            SkipTypeArguments();
        }
        if (!Is(".") || !(IsName(1) || Is("@", 1))) {
            return;
        }
        Advance();
        SkipAnnotations();
        SkipName();
    }
}

// At "<" after a name: whether type arguments up to the matching ">" come next, with "::" right
// after them ("HashMap<String, Integer>::new"), rather than a comparison.
bool TDeclarationReader::AtMethodReferenceType() const {
    std::size_t depth = 0;
    for (std::size_t ahead = 0;; ++ahead) {
        if (Is("<", ahead)) {
            ++depth;
        } else if (Is(">", ahead)) {
            if (--depth == 0) {
                return Is("::", ahead + 1);
            }
        } else if (!IsIdentifier(ahead) && !IsAnyOf({".", ",", "?", "&", "[", "]"}, ahead)) {
            return false;
        }
    }
}

// At "<": passes over type arguments or parameters up to the matching ">".
void TDeclarationReader::SkipTypeArguments() {
    const std::size_t open = FPos;
    std::size_t depth = 0;
    do {
        if (AtEnd()) {
            Fail(open);
        }
        if (Is("<")) {
            ++depth;
        } else if (Is(">")) {
            --depth;
        } else if (Is("@")) {
            SkipAnnotation(nullptr);
            continue;
        } else if (!IsIdentifier() && !IsAnyOf({".", ",", "?", "&", "[", "]"})) {
            FailHere();
        }
        Advance();
    } while (depth > 0);
}

void TDeclarationReader::SkipQualifiedName() {
    SkipName();
    while (Is(".") && IsName(1)) {
        Advance(2);
    }
}

// At "@": the annotation's name and its arguments.
void TDeclarationReader::SkipAnnotation(TModifiers* modifiers) {
    Advance();
    const std::size_t nameStart = FPos;
    SkipQualifiedName();
    if (modifiers != nullptr) {
        modifiers->isOverride |= TokensSpell(nameStart, FPos, "Override") ||
                                 TokensSpell(nameStart, FPos, "java.lang.Override");
    }
    if (Is("(")) {
        SkipGroup();
    }
}

// Array brackets "[]", each possibly annotated; also the annotations before "...".
void TDeclarationReader::SkipDimensions() {
    while (IsAnyOf({"@", "["})) {
        const std::size_t before = FPos;
        SkipAnnotations();
        if (Is("[") && Is("]", 1)) {
            Advance(2);
            continue;
        }
        if (!Is("...")) {
            FPos = before;
        }
        return;
    }
}

void TDeclarationReader::SkipType() {
    SkipAnnotations();
    if (IsIdentifier() && IsPrimitiveType(WordAt())) {
        Advance();
    } else {
        SkipName();
        for (;;) {
            if (Is("<")) {
                SkipTypeArguments();
            }
            if (!Is(".") || !(IsName(1) || Is("@", 1))) {
                break;
            }
            Advance();
            SkipAnnotations();
            SkipName();
        }
    }
    SkipDimensions();
}

std::string TDeclarationReader::TokensText(std::size_t from, std::size_t to) const {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += TextOf(FLexer.Token(i));
    }
    return text;
}

// Whether the texts of the tokens from..to, put together, are text; no copy is made.
bool TDeclarationReader::TokensSpell(std::size_t from, std::size_t to,
                                     std::string_view text) const {
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view piece = TextOf(FLexer.Token(i));
        if (!text.starts_with(piece)) {
            return false;
        }
        text.remove_prefix(piece.size());
    }
    return text.empty();
}

// A type after "throws", as a "@throws" tag names it: as written, without its type annotations,
// whitespace or comments ("java.io.IOException" for "java.io.@A IOException"), its names
// spelled as the source spells them.
std::string TDeclarationReader::ThrownType() {
    const std::size_t from = FPos;
    SkipType();
    const std::size_t end = FPos;
    std::string text;
    // The same annotations once more, passed over this time.
    for (FPos = from; FPos < end;) {
        if (Is("@")) {
            SkipAnnotation(nullptr);
        } else {
            text += SpellingOf(Token());
            Advance();
        }
    }
    return text;
}

void TDeclarationReader::TopLevelItem() {
    if (Is(";")) {
        Advance();
        return;
    }
    if (Is("import")) {
        SkipImported();
        Expect(";");
        return;
    }
    const std::size_t first = FPos;
    const TModifiers modifiers = Modifiers();
    if (Is("package")) {
        const std::string name = PackageName();
        Fill(FPackage.emplace(), TDeclarationKind::Package, first, modifiers, name);
        Expect(";");
    } else if (Is("module") || (Is("open") && Is("module", 1))) {
        FModule = true;
    } else if (AtTypeDeclaration()) {
        TypeDeclaration(first, modifiers);
    } else {
        FPos = first;
        OpenImplicitClass();
    }
}

// At a member outside any type: the source is a compact one, whose fields, methods and types
// are members of a final class of package access that it declares implicitly, without a name
// or a comment of its own. The types read before are members of it too.
void TDeclarationReader::OpenImplicitClass() {
    for (std::size_t i = 0; i < FCount; ++i) {
        TDeclaration& declaration = FDeclarations[i];
        declaration.level = std::max(declaration.level, TAccessLevel::Package);
        ++declaration.depth;
    }
    FImplicitClass = true;
    FFrames.push_back({TDeclarationKind::Class, 0, TAccessLevel::Package, TAccessLevel::Package, 1,
                       FPos, FPos, false});
}

// At "import": past "static" or "module", the name and ".*". The most frequent shape, with
// nothing after "import" lexed yet, is passed over by its bytes.
void TDeclarationReader::SkipImported() {
    if (FNamesByBytes && AtLastLexed() && FLexer.SkipImport()) {
        Advance();
        return;
    }
    Advance();
    if (Is("static") || (Is("module") && IsName(1))) {
        Advance();
    }
    SkipQualifiedName();
    if (Is(".") && Is("*", 1)) {
        Advance(2);
    }
}

// At "package": past the name, which it returns without whitespace or comments; by its bytes
// as SkipImported passes over an import's.
std::string TDeclarationReader::PackageName() {
    TSpan name;
    if (FNamesByBytes && AtLastLexed() && FLexer.SkipPackage(name)) {
        Advance();
        return std::string(FText.substr(name.start, name.end - name.start));
    }
    Advance();
    const std::size_t nameStart = FPos;
    SkipQualifiedName();
    return TokensText(nameStart, FPos);
}

void TDeclarationReader::Member() {
    const TTypeFrame& frame = FFrames.back();
    if (frame.inEnumConstants) {
        EnumConstants();
        return;
    }
    if (Is("}")) {
        if (FImplicitClass && FFrames.size() == 1) {
            FailHere();
        }
        FFrames.pop_back();
        Advance();
        return;
    }
    if (Is(";")) {
        Advance();
        return;
    }
    if (Is("static") && Is("{", 1)) {
        Advance();
    }
    if (Is("{")) {
        SkipGroup();
        return;
    }
    const std::size_t first = FPos;
    const TModifiers modifiers = Modifiers();
    if (AtTypeDeclaration()) {
        TypeDeclaration(first, modifiers);
        return;
    }
    FTypeParameters.clear();
    if (Is("<")) {
        TypeParameters(FTypeParameters);
    }
    const auto takeTypeParameters = [this](std::size_t declaration) {
        FDeclarations[declaration].typeParameters.assign(FTypeParameters.begin(),
                                                         FTypeParameters.end());
    };
    if (IsName() && Is("(", 1)) {
        const std::size_t constructor =
            Add(TDeclarationKind::Constructor, first, modifiers, ExpectName());
        takeTypeParameters(constructor);
        MethodRest(constructor);
        return;
    }
    if (frame.kind == TDeclarationKind::Record && FTypeParameters.empty() && IsName() &&
        Is("{", 1) && Peek() == TextOf(FLexer.Lexed(frame.nameToken))) {
        const std::size_t constructor =
            Add(TDeclarationKind::Constructor, first, modifiers, ExpectName());
        FDeclarations[constructor].parameters = FDeclarations[frame.declaration].parameters;
        FDeclarations[constructor].returnsVoid = true;
        SkipGroup();
        return;
    }
    const bool isVoid = Is("void") && !Is("[", 1);
    SkipType();
    const std::string_view name = ExpectName();
    if (Is("(")) {
        const bool element = frame.kind == TDeclarationKind::AnnotationType;
        const std::size_t method =
            Add(element ? TDeclarationKind::AnnotationElement : TDeclarationKind::Method, first,
                modifiers, name);
        takeTypeParameters(method);
        FDeclarations[method].returnsVoid = isVoid;
        MethodRest(method);
        return;
    }
    if (!FTypeParameters.empty()) {
        FailHere();
    }
    FieldRest(Add(TDeclarationKind::Field, first, modifiers, name));
}

// The constants at the start of an enum's body, up to the ";" that ends them (passed over) or
// the "}" that ends the body (left for Member).
void TDeclarationReader::EnumConstants() {
    if (Is(",")) {
        Advance();
    }
    while (!Is("}")) {
        if (Is(";")) {
            Advance();
            break;
        }
        const std::size_t first = FPos;
        const TModifiers modifiers = Modifiers();
        Add(TDeclarationKind::EnumConstant, first, modifiers, ExpectName());
        if (Is("(")) {
            SkipGroup();
        }
        if (Is("{")) {
            SkipGroup();
        }
        if (Is(",")) {
            Advance();
        } else if (!Is(";") && !Is("}")) {
            FailHere();
        }
    }
    FFrames.back().inEnumConstants = false;
}

// Annotations and modifiers, in any order.
TModifiers TDeclarationReader::Modifiers() {
    TModifiers modifiers;
    for (;;) {
        if (Is("@") && !Is("interface", 1)) {
            SkipAnnotation(&modifiers);
            continue;
        }
        if (!IsIdentifier()) {
            break;
        }
        if (const auto access = AccessModifier(WordAt())) {
            modifiers.access = access;
            Advance();
        } else if (IsOtherModifier(WordAt())) {
            Advance();
        } else if (AtContextualModifier()) {
            Advance(Is("non") ? 3 : 1);
        } else {
            break;
        }
    }
    return modifiers;
}

// "sealed" or "non-sealed" (three adjacent tokens), followed by another modifier or a type.
bool TDeclarationReader::AtContextualModifier() const {
    std::size_t next = 1;
    if (Is("non")) {
        if (!Is("-", 1) || !Is("sealed", 2) || Token(1).start != Token().end ||
            Token(2).start != Token(1).end) {
            return false;
        }
        next = 3;
    } else if (!Is("sealed")) {
        return false;
    }
    const TWordId after = WordAt(next);
    return AccessModifier(after) || IsOtherModifier(after) ||
           IsAnyOf({"@", "class", "interface", "sealed", "non"}, next);
}

bool TDeclarationReader::AtTypeDeclaration() const {
    return IsAnyOf({"class", "interface", "enum"}) || (Is("@") && Is("interface", 1)) ||
           (Is("record") && IsName(1) && (Is("(", 2) || Is("<", 2)));
}

void TDeclarationReader::TypeDeclaration(std::size_t first, const TModifiers& modifiers) {
    TDeclarationKind kind = TDeclarationKind::Class;
    if (Is("@")) {
        kind = TDeclarationKind::AnnotationType;
        Advance();
    } else if (Is("interface")) {
        kind = TDeclarationKind::Interface;
    } else if (Is("enum")) {
        kind = TDeclarationKind::Enum;
    } else if (Is("record")) {
        kind = TDeclarationKind::Record;
    }
    Advance();
    const std::size_t nameToken = FPos;
    const std::size_t type = Add(kind, first, modifiers, ExpectName());
    if (Is("<")) {
        TypeParameters(FDeclarations[type].typeParameters);
    }
    if (kind == TDeclarationKind::Record) {
        FormalParameters(FDeclarations[type].parameters);
    }
    while (IsAnyOf({"extends", "implements", "permits"})) {
        Advance();
        SkipType();
        while (Is(",")) {
            Advance();
            SkipType();
        }
    }
    if (!Is("{")) {
        FailHere();
    }
    const TDeclaration& declaration = FDeclarations[type];
    FFrames.push_back({kind, type, declaration.access, declaration.level, declaration.depth + 1,
                       nameToken, FPos, kind == TDeclarationKind::Enum});
    Advance();
}

// At "<": the names of the type parameters, appended to names (an element of FDeclarations:
// nothing this calls adds a declaration); their bounds are passed over.
void TDeclarationReader::TypeParameters(std::vector<std::string>& names) {
    Advance();
    for (;;) {
        SkipAnnotations();
        names.emplace_back(ExpectName());
        if (Is("extends")) {
            Advance();
            SkipType();
            while (Is("&")) {
                Advance();
                SkipType();
            }
        }
        if (!Is(",")) {
            break;
        }
        Advance();
    }
    Expect(">");
}

// "(" ... ")": the parameter names, without a receiver parameter ("Foo this", "Outer.this"),
// appended to names as TypeParameters appends.
void TDeclarationReader::FormalParameters(std::vector<std::string>& names) {
    Expect("(");
    if (Is(")")) {
        Advance();
        return;
    }
    for (;;) {
        if (AtPlainParameter()) {
            names.emplace_back(SpellingOf(Token(1)));
            Advance(2);
            if (Is(",")) {
                Advance();
                continue;
            }
            break;
        }
        Modifiers();
        SkipType();
        if (Is("...")) {
            Advance();
        }
        if (Is("this")) {
            Advance();
        } else {
            const std::string_view name = ExpectName();
            bool receiver = false;
            while (!receiver && Is(".")) {
                Advance();
                receiver = Is("this");
                receiver ? Advance() : SkipName();
            }
            if (!receiver) {
                if (Is(".")) {
                    FailHere();
                }
                names.emplace_back(name);
                SkipDimensions();
            }
        }
        if (!Is(",")) {
            break;
        }
        Advance();
    }
    Expect(")");
}

// At the most frequent shape of a parameter, a type of one word and a name before "," or ")":
// neither modifiers, annotations, type arguments, dimensions nor a receiver to look for.
bool TDeclarationReader::AtPlainParameter() const {
    const TToken& type = Token();
    return type.kind == TTokenKind::Identifier &&
           (type.word == kNoWord || IsPrimitiveType(type.word)) && IsName(1) &&
           IsAnyOf({",", ")"}, 2);
}

// After a method's or constructor's name: parameters, brackets, throws, then a body, ";" or an
// annotation element's default value.
void TDeclarationReader::MethodRest(std::size_t declaration) {
    FormalParameters(FDeclarations[declaration].parameters);
    SkipDimensions();
    if (Is("throws")) {
        do {
            Advance();
            FDeclarations[declaration].thrown.push_back(ThrownType());
        } while (Is(","));
    }
    if (Is("default")) {
        Advance();
        SkipExpression();
        Expect(";");
    } else if (Is("{")) {
        SkipGroup();
    } else {
        Expect(";");
    }
}

// After a field's first name: its brackets and initializer, then each further name.
void TDeclarationReader::FieldRest(std::size_t declaration) {
    for (;;) {
        SkipDimensions();
        if (Is("=")) {
            Advance();
            SkipExpression();
        }
        if (!Is(",")) {
            break;
        }
        Advance();
        FDeclarations[declaration].names.emplace_back(ExpectName());
    }
    Expect(";");
}

TAccessLevel TDeclarationReader::OwnAccess(TDeclarationKind kind, const TModifiers& modifiers,
                                           const TTypeFrame* parent) const {
    if (kind == TDeclarationKind::Package) {
        return TAccessLevel::Public;
    }
    if (parent == nullptr) {
        return modifiers.access.value_or(TAccessLevel::Package);
    }
    if (kind == TDeclarationKind::EnumConstant) {
        return parent->access;
    }
    if (modifiers.access) {
        return *modifiers.access;
    }
    if (parent->kind == TDeclarationKind::Interface ||
        parent->kind == TDeclarationKind::AnnotationType) {
        return TAccessLevel::Public;
    }
    if (kind == TDeclarationKind::Constructor && parent->kind == TDeclarationKind::Enum) {
        return TAccessLevel::Private;
    }
    return TAccessLevel::Package;
}

// Whether the line that begins at lineStart, with no token on it before start, begins inside a
// comment that an earlier line opened. Comments that open on the line itself (as in
// "/* package */ void f()") are no code: a line above the declaration still goes in front of
// it alone.
bool TDeclarationReader::LineBeginsInComment(std::size_t lineStart, std::size_t start) const {
    const std::string_view before = FSource.substr(lineStart, start - lineStart);
    if (std::all_of(before.begin(), before.end(), [](char c) { return IsBlank(c); })) {
        return false;
    }
    const std::vector<TComment>& comments = FLexer.Comments();
    const auto after =
        std::partition_point(comments.begin(), comments.end(), [&](const TComment& comment) {
            return FEscaped.SourceOffset(comment.start) < lineStart;
        });
    return after != comments.begin() && FEscaped.SourceOffset(std::prev(after)->end) > lineStart;
}

// Adds a declaration that begins at the token first; returns its index.
std::size_t TDeclarationReader::Add(TDeclarationKind kind, std::size_t first,
                                    const TModifiers& modifiers, std::string_view name) {
    if (FCount == FDeclarations.size()) {
        if (FSpare.empty()) {
            FDeclarations.emplace_back();
        } else {
            FDeclarations.push_back(std::move(FSpare.back()));
            FSpare.pop_back();
        }
    }
    Fill(FDeclarations[FCount], kind, first, modifiers, name);
    return FCount++;
}

// A declaration that begins at the token first, written over whatever declaration had been in
// its place: every member is set, in the room its strings and vectors already have.
void TDeclarationReader::Fill(TDeclaration& declaration, TDeclarationKind kind, std::size_t first,
                              const TModifiers& modifiers, std::string_view name) const {
    const TTypeFrame* parent = FFrames.empty() ? nullptr : &FFrames.back();
    const TToken& token = FLexer.Token(first);
    declaration.kind = kind;
    declaration.name.assign(name);
    declaration.names.clear();
    if (kind == TDeclarationKind::Field) {
        declaration.names.emplace_back(name);
    }
    declaration.typeParameters.clear();
    declaration.parameters.clear();
    declaration.thrown.clear();
    declaration.access = OwnAccess(kind, modifiers, parent);
    declaration.level = parent ? std::max(declaration.access, parent->level) : declaration.access;
    declaration.start = FEscaped.SourceOffset(token.start);
    // Just past the last CR or LF before it: only the indentation before it is passed over.
    declaration.lineStart = LineStartAt(FSource, declaration.start, kCrLf);
    declaration.sharesLine =
        (first > 0 && FEscaped.SourceOffset(FLexer.Token(first - 1).end) > declaration.lineStart) ||
        LineBeginsInComment(declaration.lineStart, declaration.start);
    declaration.returnsVoid = kind == TDeclarationKind::Constructor;
    declaration.isOverride = modifiers.isOverride;
    declaration.docComment.reset();
    if (token.docComment != kNoComment) {
        const TComment& comment = FLexer.Comments()[token.docComment];
        declaration.docComment =
            TSpan{FEscaped.SourceOffset(comment.start), FEscaped.SourceOffset(comment.end)};
    }
    declaration.depth = parent ? parent->depth : 0;
}

} // namespace

TReadResult ReadDeclarations(std::string_view source) {
    return ReadDeclarations(source, {});
}

namespace {

// Reads the source through escaped, its text as the lexer sees it, into result; the room of
// the declarations it held is reused, and that of any left over kept in spare. The lexer's
// tokens and comments go where lexRoom's went, and are handed back in it.
void ReadThrough(std::string_view source, const TEscapedSource& escaped,
                 const TReadOptions& options, TReadResult& result, std::vector<TDeclaration>& spare,
                 TLexResult& lexRoom) {
    TJavaLexer lexer(escaped.Text(), {options.markdownDocComments}, options.byteScan,
                     std::move(lexRoom));
    TDeclarationReader reader(source, escaped, lexer, options.namesByBytes, result.declarations,
                              spare);
    std::optional<std::size_t> stop;
    try {
        reader.Run();
    } catch (const TReadFailure& failure) {
        stop = failure.offset;
    }
    // A lexical error anywhere in the file is where reading stops, even after a failure of
    // the reader's own; only the rest of the text is left to lex for one.
    lexer.Finish();
    const TLexResult& lexed = lexer.Result();
    if (!lexed.ok) {
        stop = lexed.errorOffset;
    }
    result.ok = !stop;
    // Line numbers are only ever wanted for where reading stopped.
    result.errorLine = stop ? TSourceLines(source).LineOf(escaped.SourceOffset(*stop)) : 0;
    reader.Keep(result.ok);
    result.package = result.ok ? reader.TakePackage() : std::nullopt;
    lexRoom = lexer.TakeResult();
}

} // namespace

TReadResult ReadDeclarations(std::string_view source, const TReadOptions& options) {
    TDeclarationReading reading;
    reading.Read(source, options);
    return reading.Take();
}

TDeclarationReading::TDeclarationReading() : FLexed(std::make_unique<TLexResult>()) {}

TDeclarationReading::~TDeclarationReading() = default;

TDeclarationReading::TDeclarationReading(TDeclarationReading&&) noexcept = default;

TDeclarationReading& TDeclarationReading::operator=(TDeclarationReading&&) noexcept = default;

const TReadResult& TDeclarationReading::Read(std::string_view source, const TReadOptions& options) {
    if (FLexed == nullptr) {
        // Moved from: a reading begins anew.
        FLexed = std::make_unique<TLexResult>();
    }
    // Inside a literal or comment, most escapes read as their characters do; anywhere else an
    // escape is a backslash, which no token holds, and the read fails. So a source with escapes
    // of that kind only is read as it stands first, without a translated copy or a mapping of
    // offsets, and translated only when that fails.
    const bool escapes = source.find("\\u") != std::string_view::npos;
    if (!escapes ||
        (options.readInertEscapesAsTheyStand && !HoldsEscapesReadInsideLiterals(source))) {
        ReadThrough(source, TEscapedSource(source, false), options, FResult, FSpare, *FLexed);
        if (FResult.ok || !escapes) {
            return FResult;
        }
    }
    ReadThrough(source, TEscapedSource(source), options, FResult, FSpare, *FLexed);
    return FResult;
}

} // namespace quillmark::java
