// Failures of file access. Each carries the fixed message the user sees and, separately, the
// name of the file concerned, so that a caller can always say which file failed even when the
// message itself does not name it ("Stream write error").
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace quillmark {

// Base of every file access failure; catch this to handle them all.
class EFileError : public std::runtime_error {
public:
    EFileError(const std::string& message, std::string fileName)
        : std::runtime_error(message), fileName_(std::move(fileName)) {}

    // The full name of the file as it was passed to the failing operation.
    const std::string& FileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

// The file could not be opened or read.
class EFOpenError : public EFileError {
public:
    explicit EFOpenError(const std::string& fileName)
        : EFileError("Cannot open file " + fileName, fileName) {}
};

// The file could not be opened or created for writing.
class EFCreateError : public EFileError {
public:
    explicit EFCreateError(const std::string& fileName)
        : EFileError("Cannot create file " + fileName, fileName) {}
};

// The new content could not be written in full (for example the disk is full).
class EWriteError : public EFileError {
public:
    explicit EWriteError(const std::string& fileName)
        : EFileError("Stream write error", fileName) {}
};

// The text that tells a user why a piece of work failed: the failure's message, followed by the
// file's name in parentheses where the message does not name it already.
std::string DescribeFailure(const std::exception_ptr& failure);

} // namespace quillmark
