#include "platform/FileErrors.h"

namespace quillmark {

std::string DescribeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EFileError& error) {
        std::string text = error.what();
        if (text.find(error.FileName()) == std::string::npos) {
            text += " (" + error.FileName() + ")";
        }
        return text;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace quillmark
