// The least a safe rewrite of a tree costs: for each "SIZE NAME" line on standard input, read
// the file NAME whole, write a new file of SIZE bytes (the size of its rewritten text) beside it
// and rename that over the original, with no comment pass and no progress. batch-vs-copy.sh
// times it beside quillmark-batch and cp -r, to show how much of a run is the replacement
// itself.
//
//   safe_replace_floor [PROCESSES] < SIZES
//
// With PROCESSES (default 1), the list is dealt out line by line to that many processes, the
// way workers that claim the files in list order share them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct TEntry {
    std::size_t FSize = 0;
    std::string FName;
};

// Reads the file whole, then writes size bytes to a new file beside it and renames that over
// it: open, fstat, read up to the end, create, write, close, rename, as a rewrite must at least.
bool Replace(const TEntry& entry, std::string& bytes, mode_t umask) {
    const int in = ::open(entry.FName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0) {
        if (in >= 0) {
            ::close(in);
        }
        return false;
    }
    const auto inSize = static_cast<std::size_t>(info.st_size);
    // One byte of room past the end, so that the read which finds the end is the second one,
    // as for a reader that trusts no size.
    bytes.resize(std::max(inSize, entry.FSize) + 1);
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < bytes.size() && (n = ::read(in, bytes.data() + got, bytes.size() - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    ::close(in);
    if (n != 0 || got != inSize) {
        return false;
    }
    const std::string temp = entry.FName + ".floor";
    const mode_t mode = info.st_mode & 07777;
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // The new file gets the old one's mode; only a umask that takes bits away needs a fchmod.
    bool written = out >= 0 && ((mode & umask) == 0 || ::fchmod(out, mode) == 0);
    for (std::size_t done = 0; written && done < entry.FSize;) {
        const ssize_t put = ::write(out, bytes.data() + done, entry.FSize - done);
        written = put > 0;
        done += written ? static_cast<std::size_t>(put) : 0;
    }
    if (out >= 0 && ::close(out) != 0) {
        written = false;
    }
    if (!written || ::rename(temp.c_str(), entry.FName.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Replaces every processes-th entry from first on; gives the number that failed.
int ReplaceShare(const std::vector<TEntry>& entries, std::size_t first, std::size_t processes) {
    const mode_t umask = ::umask(0);
    ::umask(umask);
    std::string bytes;
    int failures = 0;
    for (std::size_t i = first; i < entries.size(); i += processes) {
        failures += Replace(entries[i], bytes, umask) ? 0 : 1;
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const long processes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1;
    if (argc > 2 || processes < 1) {
        std::cerr << "usage: safe_replace_floor [PROCESSES] < SIZES\n";
        return 2;
    }
    std::vector<TEntry> entries;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            std::cerr << "not a \"SIZE NAME\" line: " << line << '\n';
            return 2;
        }
        entries.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
    }
    const auto count = static_cast<std::size_t>(processes);
    std::vector<pid_t> children;
    for (std::size_t first = 1; first < count; ++first) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(ReplaceShare(entries, first, count) == 0 ? 0 : 1);
        }
        if (child < 0) {
            std::cerr << "cannot start process " << first + 1 << '\n';
            return 1;
        }
        children.push_back(child);
    }
    int failures = ReplaceShare(entries, 0, count);
    for (const pid_t child : children) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ++failures;
        }
    }
    if (failures > 0) {
        std::cerr << "some files failed\n";
    }
    return failures == 0 ? 0 : 1;
}
