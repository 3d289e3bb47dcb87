// The shell folder services of vxUtils, over the toolkit's folder picker and the desktop's
// documents folder. They live in the window library so that the file list needs no widgets.
#include "ui/vxUtilsShell.h"

#include "ui/qt/DocumentsFolder.h"
#include "ui/qt/FolderDialog.h"
#include "ui/qt/SystemText.h"

#include <QUrl>

namespace quillmark {

std::string SelectFolder(QWidget* owner, const std::string& title, const std::string& startFolder) {
    const std::optional<QUrl> chosen =
        ShowFolderDialog(owner, SystemText(title), QUrl::fromLocalFile(PathText(startFolder)));
    if (!chosen) {
        return startFolder;
    }
    if (!chosen->isLocalFile()) {
        return {};
    }
    return PathBytes(chosen->toLocalFile());
}

std::string SpecialFolderPath(int csidl) {
    if (csidl != CSIDL_PERSONAL) {
        return {};
    }
    return PathBytes(DocumentsFolder());
}

} // namespace quillmark
