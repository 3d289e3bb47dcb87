#include "support/TempDir.h"

#include "platform/DirSearch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include "platform/win32/Win32.h"

#include <atomic>
#else
#include <stdlib.h>
#endif

namespace quillmark::test {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The folder is made with the ANSI calls, so that its name is the one the program's own file
// calls see.
std::string MakeTempFolder() {
    char temp[MAX_PATH + 1];
    const DWORD size = ::GetTempPathA(sizeof temp, temp);
    if (size == 0 || size > MAX_PATH) {
        throw std::runtime_error("GetTempPathA failed");
    }
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        std::string(temp, size) + "quillmark-test-" + std::to_string(::GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = stem + std::to_string(counter.fetch_add(1));
        if (::CreateDirectoryA(path.c_str(), nullptr)) {
            return path;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + std::string(temp));
}
#else
std::string MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillmark-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}
#endif

} // namespace

TTempDir::TTempDir() : path_(MakeTempFolder()) {}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // Give back every permission a test took away, so that removal can reach everything.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string TTempDir::operator/(std::string_view name) const {
    return path_ + kPathSeparator + std::string(name);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ListFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) {
        joined += (joined.empty() ? "" : " ") + name;
    }
    return joined;
}

std::string NumberedFile(int number) {
    // Appended piece by piece: "F" + std::to_string(...) trips a false -Wrestrict of GCC 12.
    return std::string("F").append(std::to_string(number)).append(".java");
}

std::string Fixture(std::string_view name) {
    return ReadFile(std::string(QUILLMARK_FIXTURES) + "/" + std::string(name));
}

} // namespace quillmark::test
