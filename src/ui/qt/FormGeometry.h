// Carrying a form's designed size over to the fonts in use, and placing a window on its screen.
#pragma once

#include <QSize>

class QWidget;

namespace quillmark {

// The size of form's client area for a design of designSize pixels made with an 8-point font
// of 13-pixel lines, scaled to the line height of the form's font and never smaller than what
// the form's layout needs.
QSize ScaledDesignSize(const QWidget& form, QSize designSize);

// Moves the top-level window so that it stands in the middle of its screen's free area.
void CentreOnScreen(QWidget& window);

} // namespace quillmark
