// The preview: the diff a run would write, in a read-only view, with Make and Close.
#pragma once

#include <QDialog>

#include <cstddef>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillmark {

// What a run would change: the diff of every file, in list order.
struct TPreview {
    std::string diff;
    std::size_t files = 0;
    std::size_t changedLines = 0;
};

// Adds one file's diff to the preview, counting the file and its added and removed lines.
void AddFileDiff(TPreview& preview, const std::string& diff);

// Shows a preview modally; accepted means the user chose Make.
class TPreviewForm : public QDialog {
    Q_OBJECT

public:
    TPreviewForm(const TPreview& preview, QWidget* parent);

    // The diff as the run would write it, CR bytes included (the view shows each line without
    // its CR).
    const std::string& Diff() const { return FDiff; }

    QLabel* CountLabel;
    QPlainTextEdit* DiffView;
    QPushButton* MakeButton;
    QPushButton* CloseButton;

private:
    std::string FDiff;
};

} // namespace quillmark
