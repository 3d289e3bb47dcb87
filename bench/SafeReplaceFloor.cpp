// The least a safe rewrite of a tree costs: for each name on standard input, read the file
// whole, write the same bytes to a new file beside it and rename that over the original, with
// no comment pass and no progress. batch-vs-copy.sh times it beside quillmark-batch and cp -r,
// to show how much of a run is the replacement itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>

int main() {
    std::string name;
    std::string bytes;
    int failures = 0;
    while (std::getline(std::cin, name)) {
        const int in = ::open(name.c_str(), O_RDONLY);
        struct stat info {};
        if (in < 0 || ::fstat(in, &info) != 0) {
            ++failures;
            continue;
        }
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const bool read = ::read(in, bytes.data(), bytes.size()) == info.st_size;
        ::close(in);
        const std::string temp = name + ".floor";
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool written = out >= 0 && ::fchmod(out, info.st_mode & 07777) == 0 &&
                             ::write(out, bytes.data(), bytes.size()) == info.st_size;
        if (out >= 0) {
            ::close(out);
        }
        if (!read || !written || ::rename(temp.c_str(), name.c_str()) != 0) {
            ::unlink(temp.c_str());
            ++failures;
        }
    }
    if (failures > 0) {
        std::cerr << failures << " files failed\n";
    }
    return failures == 0 ? 0 : 1;
}
