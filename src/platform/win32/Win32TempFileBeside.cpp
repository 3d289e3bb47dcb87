#include "platform/win32/Win32TempFileBeside.h"

#include "platform/win32/Win32Io.h"

namespace quillmark {

std::string SiblingOf(const std::string& fileName, const std::string& name) {
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string::npos ? name : fileName.substr(0, slash + 1) + name;
}

TTempFileBeside::TTempFileBeside(const std::string& target, const TNewName& newName)
    : FTarget(target) {
    FOwned = TryFreshNames(newName, [&](const std::string& fresh) {
        FName = SiblingOf(FTarget, fresh);
        FFile.Reset(OpenForWriting(FName, CREATE_NEW));
        return FFile.Valid()                           ? TNameTry::Done
               : ::GetLastError() == ERROR_FILE_EXISTS ? TNameTry::Taken
                                                       : TNameTry::Failed;
    });
}

TTempFileBeside::~TTempFileBeside() {
    if (FOwned) {
        if (FFile.Valid()) {
            FFile.Close();
        }
        ::DeleteFileA(FName.c_str());
    }
}

bool TTempFileBeside::RenameAs(const TNewName& newName) {
    return TryFreshNames(newName, [&](const std::string& fresh) {
        std::string name = SiblingOf(FTarget, fresh);
        if (::MoveFileExA(FName.c_str(), name.c_str(), 0)) {
            FName = std::move(name);
            FOwned = false;
            return TNameTry::Done;
        }
        const DWORD error = ::GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? TNameTry::Taken
                                                                           : TNameTry::Failed;
    });
}

} // namespace quillmark
