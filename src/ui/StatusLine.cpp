#include "ui/StatusLine.h"

#include <QResizeEvent>

namespace quillmark {

TStatusLine::TStatusLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The line takes the width the bar gives it and never widens the window for its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusLine::ShowText(const QString& text, const QString& details) {
    FText = text;
    FDetails = details;
    Fit();
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TStatusLine::Fit() {
    setText(fontMetrics().elidedText(FText, Qt::ElideRight, contentsRect().width()));
    QString tip = FDetails;
    if (Elided()) {
        tip = FDetails.isEmpty() ? FText : FText + QLatin1Char('\n') + FDetails;
    }
    setToolTip(tip);
}

} // namespace quillmark
