#include "support/Process.h"

#include "platform/win32/Win32.h"

#include <stdexcept>
#include <thread>

namespace quillmark::test {

namespace {

// One argument as the C runtime's parser reads it back: in quotes, with each quote and the
// backslashes before it (or before the closing quote) doubled up.
std::string Quoted(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, '\\');
    quoted.push_back('"');
    return quoted;
}

// A pipe whose one end the child inherits.
struct TPipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    TPipe(bool childReads) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!::CreatePipe(&read, &write, &inherit, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

void ReadAll(HANDLE from, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
    ::CloseHandle(from);
}

} // namespace

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input) {
    std::string commandLine = Quoted(program);
    for (const auto& argument : arguments) {
        commandLine += " " + Quoted(argument);
    }
    TPipe in(true), out(false), err(false);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child)) {
        throw std::runtime_error("cannot start " + program);
    }
    for (HANDLE childEnd : {in.read, out.write, err.write}) {
        ::CloseHandle(childEnd);
    }
    TProcessResult result;
    std::thread errReader(ReadAll, err.read, std::ref(result.err));
    DWORD written = 0;
    ::WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    ::CloseHandle(in.write);
    ReadAll(out.read, result.out);
    errReader.join();
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return result;
}

} // namespace quillmark::test
