/*
 * Tests that TRunFiles keeps each file once, in the order it was first added, and gives its root,
 * folder, path below and diff name. Folder operands bring names already found, plain file operands
 * are added as given, and each case row lines up with the index of one kept name.
 */
#include "core/run/RunFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// Stands in for a folder's search result: a TStringList of the names in the given order.
TStringList Found(const std::vector<std::string>& names) {
    TStringList list;
    for (const std::string& name : names) {
        list.Add(name);
    }
    return list;
}

// Two folder operands and a file: names as given, each once, with where each lies.
TRunFiles Sample() {
    TRunFiles files;
    files.AddFolder(".", Found({"./A.java", "./src/B.java"}), nullptr);
    files.AddFile("src/B.java");
    // The filter returns false for gen/D.java, so D.java is left out of the run.
    files.AddFolder("/abs/tree", Found({"/abs/tree/C.java", "/abs/tree/gen/D.java"}),
                    [](std::string_view below) { return below != "gen/D.java"; });
    files.AddFile("E.java");
    // The same string as the first name added, so it does not add a fifth entry or move A.java.
    files.AddFile("./A.java");
    return files;
}

TEST(RunFiles, NamesPlacesAndDiffNames) {
    const TRunFiles files = Sample();
    // Five names: A, ./src/B, src/B (a different string from ./src/B), C and E.
    ASSERT_EQ(files.Count(), 5u);
    struct {
        const char* name;
        std::optional<std::string_view> root;
        const char* folder;
        const char* below;
        const char* diffName;
    } const cases[] = {
        {"./A.java", ".", ".", "A.java", "A.java"},
        {"./src/B.java", ".", ".", "src/B.java", "src/B.java"},
        {"src/B.java", std::nullopt, "src", "B.java", "src/B.java"},
        {"/abs/tree/C.java", "/abs/tree", "/abs/tree", "C.java", "C.java"},
        {"E.java", std::nullopt, ".", "E.java", "E.java"},
    };
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(files.Names().Strings(i), c.name);
        // A plain file operand has no root; its folder is the part of its name before the last
        // slash, or "." if there is none.
        EXPECT_EQ(files.RootOf(i), c.root) << c.name;
        EXPECT_EQ(files.PlaceOf(i).folder, c.folder) << c.name;
        EXPECT_EQ(files.PlaceOf(i).below, c.below) << c.name;
        EXPECT_EQ(files.DiffNameOf(i), c.diffName) << c.name;
    }
}

} // namespace
} // namespace quillmark
