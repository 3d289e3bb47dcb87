#include "ui/qt/MessageBox.h"

#include <utility>

namespace quillmark {

namespace {

std::optional<QMessageBox::StandardButton> nextAnswer;

} // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    if (const std::optional<QMessageBox::StandardButton> answer = std::exchange(nextAnswer, {})) {
        return *answer;
    }
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void SetNextMessageBoxAnswer(std::optional<QMessageBox::StandardButton> answer) {
    nextAnswer = answer;
}

} // namespace quillmark
