#include "ui/qt/FolderDialog.h"

#include <QFileDialog>

#include <utility>

namespace quillmark {

namespace {

// Outer: whether a test has set an answer; inner: that answer.
std::optional<std::optional<QUrl>> nextAnswer;

} // namespace

std::optional<QUrl> ShowFolderDialog(QWidget* owner, const QString& title,
                                     const QUrl& startFolder) {
    if (std::optional<std::optional<QUrl>> answer = std::exchange(nextAnswer, {})) {
        return *answer;
    }
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!startFolder.isEmpty()) {
        dialog.setDirectoryUrl(startFolder);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedUrls().value(0);
}

void SetNextFolderDialogAnswer(std::optional<QUrl> choice) {
    nextAnswer = std::move(choice);
}

} // namespace quillmark
