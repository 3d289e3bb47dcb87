#include "platform/posix/ExtendedAttributes.h"

#include "platform/posix/PosixCalls.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

namespace quillmark {

namespace {

// A value of at most a few kilobytes, the common case, needs no allocation: list and get each
// try a buffer on the stack first and ask for the size only when it is too small.
template <typename TCall>
ssize_t CallWithBuffer(std::array<char, 4096>& small, std::vector<char>& large, TCall call) {
    ssize_t size = call(small.data(), small.size());
    while (size < 0 && errno == ERANGE) {
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0) {
            return needed;
        }
        large.resize(static_cast<std::size_t>(needed) + 1);
        size = call(large.data(), large.size());
    }
    return size;
}

} // namespace

bool CopyExtendedAttributes(int from, int to) {
    std::array<char, 4096> listSmall;
    std::vector<char> listLarge;
    const ssize_t listSize = CallWithBuffer(listSmall, listLarge, [&](char* into, size_t room) {
        return PosixCalls().Flistxattr(from, into, room);
    });
    if (listSize < 0) {
        return errno == ENOTSUP;
    }
    const char* list = listLarge.empty() ? listSmall.data() : listLarge.data();
    std::array<char, 4096> valueSmall;
    std::vector<char> valueLarge;
    for (ssize_t at = 0; at < listSize;) {
        const char* name = list + at;
        const std::string_view nameView(name);
        at += static_cast<ssize_t>(nameView.size()) + 1;
        valueLarge.clear();
        const ssize_t valueSize =
            CallWithBuffer(valueSmall, valueLarge, [&](char* into, size_t room) {
                return PosixCalls().Fgetxattr(from, name, into, room);
            });
        const char* value = valueLarge.empty() ? valueSmall.data() : valueLarge.data();
        if (valueSize < 0 ||
            PosixCalls().Fsetxattr(to, name, value, static_cast<size_t>(valueSize), 0) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace quillmark
