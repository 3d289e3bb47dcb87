// The status bar's line of text, which is never cut: a text wider than the line shows its
// beginning and an ellipsis, and its tooltip then begins with the whole text.
#pragma once

#include <QLabel>
#include <QString>

namespace quillmark {

class TStatusLine : public QLabel {
    Q_OBJECT

public:
    explicit TStatusLine(QWidget* parent = nullptr);

    // Shows text; details (lines of their own) go to the tooltip, below the whole text when
    // the line shows only its beginning.
    void ShowText(const QString& text, const QString& details);
    // The whole text and the details last given.
    const QString& WholeText() const { return FText; }
    const QString& Details() const { return FDetails; }
    // Whether the line shows only the beginning of the text.
    bool Elided() const { return text() != FText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the text to the line's width, and the tooltip to what the line shows.
    void Fit();

    QString FText;
    QString FDetails;
};

} // namespace quillmark
