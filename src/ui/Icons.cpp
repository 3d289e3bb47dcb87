#include "ui/Icons.h"

#include <QString>

// The pictures are compiled into the window library; a static library must register them
// itself before the first use, since nothing else would pull them into the program.
static void RegisterPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(quillmark);
        return true;
    }();
    (void)registered;
}

namespace quillmark {

namespace {

QIcon Picture(const QString& name) {
    RegisterPictures();
    return QIcon(QStringLiteral(":/quillmark/") + name);
}

} // namespace

QIcon ApplicationIcon() {
    return Picture(QStringLiteral("quillmark.svg"));
}

QIcon OpenFolderIcon() {
    return Picture(QStringLiteral("open-folder.svg"));
}

} // namespace quillmark
