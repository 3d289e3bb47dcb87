#include "ui/qt/DocumentsFolder.h"

#include <QStandardPaths>

namespace quillmark {

QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace quillmark
