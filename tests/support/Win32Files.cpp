#include "support/Win32Files.h"

#include "platform/win32/Win32.h"

#include <optional>

namespace quillmark::test {

namespace {

std::wstring Widen(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
    return wide;
}

// Under Wine: the host's name of a Windows path (kernel32 exports the conversion there).
std::optional<std::string> HostPath(const std::string& path) {
    using TConvert = char*(CDECL*)(const wchar_t*);
    const HMODULE kernel32 = ::GetModuleHandleA("kernel32.dll");
    const auto convert = reinterpret_cast<TConvert>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return std::nullopt;
    }
    char* const host = convert(Widen(path).c_str());
    if (host == nullptr) {
        return std::nullopt;
    }
    std::string result(host);
    ::HeapFree(::GetProcessHeap(), 0, host);
    return result;
}

// Under Wine: starts a program of the host, given by its full host path. Wine does not wait
// for such a program to end: the caller waits for its effect (WaitUntil).
void RunHostProgram(std::string commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    constexpr DWORD kFolderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kFolderLink) == kFolderLink;
}

// Waits up to ten seconds for done() to hold, and tells whether it does.
template <typename TCondition> bool WaitUntil(TCondition done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        ::Sleep(10);
    }
    return done();
}

} // namespace

bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool MakeFolder(const std::string& path) {
    return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool SetAttributes(const std::string& path, unsigned attributes) {
    return ::SetFileAttributesA(path.c_str(), attributes) &&
           (AttributesOf(path) & attributes) == attributes;
}

unsigned AttributesOf(const std::string& path) {
    return ::GetFileAttributesA(path.c_str());
}

TFolderLink::TFolderLink(const std::string& target, const std::string& link) : link_(link) {
    constexpr DWORD kFlags =
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Wine answers success here without making a link, hence the check that follows.
    ::CreateSymbolicLinkA(link.c_str(), target.c_str(), kFlags);
    if (!IsFolderLink(link) && RunningUnderWine()) {
        const std::optional<std::string> hostTarget = HostPath(target);
        const std::optional<std::string> hostLink = HostPath(link);
        if (hostTarget && hostLink) {
            RunHostProgram("/bin/ln -s -- " + Quoted(*hostTarget) + " " + Quoted(*hostLink));
            WaitUntil([&] { return IsFolderLink(link); });
        }
    }
    made_ = IsFolderLink(link);
}

TFolderLink::~TFolderLink() {
    const auto gone = [&] {
        return ::GetFileAttributesA(link_.c_str()) == INVALID_FILE_ATTRIBUTES;
    };
    if (!made_) {
        return;
    }
    // Wine's RemoveDirectoryA would remove the link's target (when empty), not the link.
    if (!RunningUnderWine()) {
        ::RemoveDirectoryA(link_.c_str());
    } else if (const std::optional<std::string> hostLink = HostPath(link_)) {
        RunHostProgram("/bin/rm -f -- " + Quoted(*hostLink));
        WaitUntil(gone);
    }
}

std::string AnsiSmallEAcute() {
    const wchar_t letter[] = L"\u00E9";
    char bytes[8];
    BOOL defaulted = FALSE;
    // The UTF-8 code page has every letter and takes neither the flag nor the question.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const int size =
        ::WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, letter, 1, bytes,
                              sizeof bytes, nullptr, utf8 ? nullptr : &defaulted);
    if (size <= 0 || defaulted) {
        return {};
    }
    return std::string(bytes, static_cast<std::size_t>(size));
}

} // namespace quillmark::test
