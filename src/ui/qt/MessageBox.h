// The application's modal message boxes, all shown through one call so that a test can give
// the answer to the next one without a box on the screen.
#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

namespace quillmark {

// Shows a modal message box over owner and gives the button that closed it (NoButton when it
// was closed without one).
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);

// For tests: the next ShowMessageBox shows nothing and gives answer at once; nothing clears a
// pending answer.
void SetNextMessageBoxAnswer(std::optional<QMessageBox::StandardButton> answer);

} // namespace quillmark
