#include "ui/qt/SystemText.h"

#include <QByteArray>
#include <QFile>

namespace quillmark {

std::string SystemBytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QString SystemText(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes);
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace quillmark
