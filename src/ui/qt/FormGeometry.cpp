#include "ui/qt/FormGeometry.h"

#include <QFontMetrics>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace quillmark {

namespace {

constexpr int kDesignLineHeight = 13;

} // namespace

QSize ScaledDesignSize(const QWidget& form, QSize designSize) {
    const int lineHeight = form.fontMetrics().height();
    const QSize scaled(designSize.width() * lineHeight / kDesignLineHeight,
                       designSize.height() * lineHeight / kDesignLineHeight);
    return scaled.expandedTo(form.minimumSizeHint()).expandedTo(form.sizeHint());
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace quillmark
