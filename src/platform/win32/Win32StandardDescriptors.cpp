#include "platform/StandardDescriptors.h"

namespace quillmark {

void OpenClosedStandardDescriptors() noexcept {}

} // namespace quillmark
