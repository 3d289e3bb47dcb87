// A fresh folder for one test, removed with everything in it afterwards, and small helpers to
// put bytes into files and take them out again.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return path_; }
    // The full name of an entry of the folder.
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
// The names in a folder (without "." and ".."), sorted.
std::string ListFolder(const std::string& path);
// "F<number>.java": the name of a test's numbered source file; they list in number order for
// numbers below 10.
std::string NumberedFile(int number);
// The bytes of a file under tests/fixtures.
std::string Fixture(std::string_view name);

} // namespace quillmark::test
