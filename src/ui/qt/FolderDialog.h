// The toolkit's modal folder picker, behind one call so that a test can give the answer to the
// next one without a dialog on the screen.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace quillmark {

// Shows a modal folder picker over owner, with title above it, opened at startFolder (the
// toolkit's own start when that is empty): choosing at once gives startFolder back. Gives the
// folder chosen, which need not be a local one, or nothing when the user cancelled or closed
// the picker.
std::optional<QUrl> ShowFolderDialog(QWidget* owner, const QString& title, const QUrl& startFolder);

// For tests: the next ShowFolderDialog shows nothing and gives choice at once (nothing: as if
// cancelled).
void SetNextFolderDialogAnswer(std::optional<QUrl> choice);

} // namespace quillmark
