#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveMoments.h"

#include "support/CaseName.h"
#include "support/SaveChecks.h"
#include "support/TempDir.h"
#include "support/Win32Files.h"

#include <gtest/gtest.h>

#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>

namespace quillmark {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

using test::ExpectSaveFails;
using test::kNew;
using test::kOld;

// Holds a file open the way another program would, sharing nothing.
class THeldOpen {
public:
    explicit THeldOpen(const std::string& name)
        : handle_(::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeldOpen() {
        if (Held()) {
            ::CloseHandle(handle_);
        }
    }
    THeldOpen(const THeldOpen&) = delete;
    THeldOpen& operator=(const THeldOpen&) = delete;

    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(Win32FileStreams, ReadsEveryByteAsStored) {
    TTempDir dir;
    const std::string bytes("\xEF\xBB\xBF"
                            "a\0b\r\n\x1A\xFF",
                            9);
    WriteFile(dir / "A.java", bytes);
    EXPECT_EQ(ReadFileBytes(dir / "A.java"), bytes);
    WriteFile(dir / "Empty.java", "");
    EXPECT_EQ(ReadFileBytes(dir / "Empty.java"), "");
}

TEST(Win32FileStreams, ReadFailsForWhatCannotBeOpened) {
    TTempDir dir;
    ASSERT_TRUE(test::MakeFolder(dir / "Sub"));
    WriteFile(dir / "Held.java", kOld);
    const THeldOpen held(dir / "Held.java");
    ASSERT_TRUE(held.Held());
    for (const std::string& name : {dir / "Gone.java", dir / "Sub", dir / "Held.java"}) {
        try {
            ReadFileBytes(name);
            ADD_FAILURE() << "read " << name;
        } catch (const EFOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
        }
    }
}

TEST(Win32FileStreams, SaveReplacesTheContentAndLeavesNoTemporaryFile) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    for (const std::string& bytes : {kNew, std::string("x"), std::string()}) {
        WriteFile(name, kOld);
        WriteFileBytes(name, bytes);
        EXPECT_EQ(ReadFile(name), bytes);
        EXPECT_EQ(ListFolder(dir.Path()), "A.java");
    }
}

TEST(Win32FileStreams, SaveOfAMissingFileCreatesIt) {
    TTempDir dir;
    WriteFileBytes(dir / "New.java", kNew);
    EXPECT_EQ(ReadFile(dir / "New.java"), kNew);
    EXPECT_EQ(ListFolder(dir.Path()), "New.java");
    ExpectSaveFails<EFCreateError>(dir / "missing\\New.java",
                                   "Cannot create file " + (dir / "missing\\New.java"));
}

struct TRefusal {
    const char* what;
    unsigned attributes; // 0: the file is held open by another program instead
};

void PrintTo(const TRefusal& refusal, std::ostream* out) {
    *out << refusal.what;
}

// Read-only, hidden and system files are refused before anything is written; a file that
// another program holds open is refused as well.
class RefusedSave : public ::testing::TestWithParam<TRefusal> {};

TEST_P(RefusedSave, KeepsTheContentAndTheAttributes) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    const unsigned attributes = GetParam().attributes;
    if (attributes != 0 && !test::SetAttributes(name, attributes)) {
        GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no " << GetParam().what
                     << " attribute";
    }
    const unsigned before = test::AttributesOf(name);
    {
        const THeldOpen held(attributes == 0 ? name : std::string());
        ExpectSaveFails<EFCreateError>(name, "Cannot create file " + name);
    }
    EXPECT_EQ(test::AttributesOf(name), before);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
    ASSERT_TRUE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ReadFile(name), kOld);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSave,
                         ::testing::Values(TRefusal{"read-only", FILE_ATTRIBUTE_READONLY},
                                           TRefusal{"hidden", FILE_ATTRIBUTE_HIDDEN},
                                           TRefusal{"system", FILE_ATTRIBUTE_SYSTEM},
                                           TRefusal{"held open", 0}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), '-', '_');
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(Win32FileStreams, ReplaceKeepsTheFilesOtherAttributes) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    for (const unsigned attributes :
         {unsigned{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
          unsigned{FILE_ATTRIBUTE_NOT_CONTENT_INDEXED}, unsigned{FILE_ATTRIBUTE_NORMAL}}) {
        WriteFile(name, kOld);
        ASSERT_TRUE(::SetFileAttributesA(name.c_str(), attributes));
        // What the file system keeps of them (Wine keeps none of these).
        const unsigned before = test::AttributesOf(name);
        WriteFileBytes(name, kNew);
        EXPECT_EQ(test::AttributesOf(name), before) << "set " << attributes;
        EXPECT_EQ(ReadFile(name), kNew);
    }
}

// A replacement would give one name new content and leave the other with the old one.
TEST(Win32FileStreams, FileWithSeveralNamesIsWrittenInPlace) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    if (!::CreateHardLinkA((dir / "B.java").c_str(), name.c_str(), nullptr)) {
        GTEST_SKIP() << "the file system of " << dir.Path() << " has no hard links";
    }
    for (const std::string& bytes : {kNew, std::string("x")}) {
        WriteFileBytes(name, bytes);
        EXPECT_EQ(ReadFile(name), bytes);
        EXPECT_EQ(ReadFile(dir / "B.java"), bytes);
    }
    EXPECT_EQ(ListFolder(dir.Path()), "A.java B.java");
}

TEST(Win32FileStreams, NonAsciiNameIsReadAndSaved) {
    const std::string letter = test::AnsiSmallEAcute();
    if (letter.empty()) {
        GTEST_SKIP() << "the ANSI code page " << ::GetACP() << " has no small e acute";
    }
    TTempDir dir;
    const std::string name = dir / ("Caf" + letter + ".java");
    WriteFile(name, kOld);
    EXPECT_EQ(ReadFileBytes(name), kOld);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    ExpectSaveFails<EFCreateError>(dir / ("Caf" + letter + "\\A.java"),
                                   "Cannot create file " + (dir / ("Caf" + letter + "\\A.java")));
}

// The file is closed between its read and its save; the save looks again and writes nothing
// when the name no longer leads to the file read, as it was.
TEST(Win32FileStreams, FileChangedBetweenReadAndSaveIsLeftAlone) {
    struct TChange {
        const char* what;
        void (*change)(const std::string& name);
        bool remains;
    };
    const TChange changes[] = {
        {"appended to", [](const std::string& name) { WriteFile(name, kOld + "more\r\n"); }, true},
        {"replaced by another file",
         [](const std::string& name) {
             ::DeleteFileA(name.c_str());
             WriteFile(name, kOld);
         },
         true},
        {"deleted", [](const std::string& name) { ::DeleteFileA(name.c_str()); }, false},
    };
    for (const TChange& change : changes) {
        TTempDir dir;
        const std::string name = dir / "A.java";
        WriteFile(name, kOld);
        TSourceFile file(name);
        EXPECT_EQ(file.Read(), kOld);
        change.change(name);
        const std::string after = change.remains ? ReadFile(name) : std::string();
        try {
            file.Save(kNew);
            ADD_FAILURE() << change.what << ": the save succeeded";
        } catch (const EFChangedError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "File changed while it was being rewritten: " + name);
        }
        EXPECT_EQ(ListFolder(dir.Path()), change.remains ? "A.java" : "") << change.what;
        if (change.remains) {
            EXPECT_EQ(ReadFile(name), after) << change.what;
        }
    }
}

// Another program's write to the file at one moment of its save: an append through the name
// (which the system may refuse while the save holds the file), or a file of its own moved over
// the name.
struct TRaceCase {
    const char* what;
    TSaveMoment moment;
    bool replaces;        // moves its own file over the name instead of appending
    bool linked;          // a second name, so the file is written in place
    bool saved;           // the save succeeds (else it fails as changed)
    const char* expected; // the name's content afterwards, before any append: "old", "new" or
                          // "theirs"
};

const std::string kAppended = "// appended meanwhile\r\n";
const std::string kTheirs = "their own text\r\n";

struct TRace {
    const TRaceCase* race = nullptr;
    std::string name;
    bool played = false;
    bool appended = false;
};

TRace race;

void PlayAtMoment(TSaveMoment moment, const std::string&) {
    if (race.played || moment != race.race->moment) {
        return;
    }
    race.played = true;
    if (race.race->replaces) {
        WriteFile(race.name + ".theirs", kTheirs);
        ASSERT_TRUE(::MoveFileExA((race.name + ".theirs").c_str(), race.name.c_str(),
                                  MOVEFILE_REPLACE_EXISTING));
        return;
    }
    const HANDLE file = ::CreateFileA(race.name.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return; // refused: the writer knows its edit did not go in
    }
    DWORD written = 0;
    race.appended = ::WriteFile(file, kAppended.data(), static_cast<DWORD>(kAppended.size()),
                                &written, nullptr) &&
                    written == kAppended.size();
    ::CloseHandle(file);
}

class SaveRace : public ::testing::TestWithParam<TRaceCase> {};

// Whatever another program writes at any moment of a save stays, or is refused to it: the name
// holds the old text with the append, or the other program's file, and the save fails as
// changed; or the new text took the name first and the append went to it. No file of the save's
// own is left.
TEST_P(SaveRace, LosesNoEdit) {
    const TRaceCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    if (c.linked && !::CreateHardLinkA((dir / "B.java").c_str(), name.c_str(), nullptr)) {
        GTEST_SKIP() << "the file system of " << dir.Path() << " has no hard links";
    }
    race = TRace{&c, name};
    SetSaveMomentHook(PlayAtMoment);
    try {
        TSourceFile file(name);
        file.Read();
        file.Save(kNew);
        EXPECT_TRUE(c.saved) << "the save succeeded";
    } catch (const EFChangedError& error) {
        EXPECT_FALSE(c.saved) << error.what();
        EXPECT_EQ(std::string(error.what()), "File changed while it was being rewritten: " + name);
    }
    SetSaveMomentHook(nullptr);
    EXPECT_TRUE(race.played);
    const std::string expected = std::string(c.expected) == "theirs" ? kTheirs
                                 : std::string(c.expected) == "old"  ? kOld
                                                                     : kNew;
    EXPECT_EQ(ReadFile(name), expected + (race.appended ? kAppended : ""));
    EXPECT_EQ(ListFolder(dir.Path()), c.linked ? "A.java B.java" : "A.java");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRace,
    ::testing::Values(TRaceCase{"append before the replace", TSaveMoment::BeforeReplace, false,
                                false, false, "old"},
                      TRaceCase{"replaced before the replace", TSaveMoment::BeforeReplace, true,
                                false, false, "theirs"},
                      TRaceCase{"append after the replace", TSaveMoment::AfterReplace, false, false,
                                true, "new"},
                      TRaceCase{"append before the write in place", TSaveMoment::BeforeInPlaceWrite,
                                false, true, false, "old"},
                      TRaceCase{"append during the write in place", TSaveMoment::DuringInPlaceWrite,
                                false, true, true, "new"}),
    test::TCaseName{});

// The identity a later open finds is the one the save recorded: a new file after a replace,
// the same one after a write in place.
TEST(Win32FileStreams, SaveGivesTheIdentityOfTheFileThatHoldsTheBytes) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    TSourceFile file(name);
    file.Read();
    file.Save(kNew);
    EXPECT_EQ(TSourceFile(name).Identity(), file.Identity());
    if (::CreateHardLinkA((dir / "B.java").c_str(), name.c_str(), nullptr)) {
        TSourceFile linked(dir / "B.java");
        const TFileIdentity before = linked.Identity();
        linked.Read();
        linked.Save(kOld);
        EXPECT_EQ(linked.Identity(), before);
        EXPECT_EQ(TSourceFile(name).Identity(), before);
        EXPECT_EQ(ListFolder(dir.Path()), "A.java B.java");
    }
}

} // namespace
} // namespace quillmark
