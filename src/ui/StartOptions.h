// What the program does before it opens its window: the options that only print something,
// the check that there is a display to open the window on, and the options and folder it opens
// with.
#pragma once

#include "core/run/RunWords.h"

#include <optional>
#include <string>

namespace quillmark {

// The application's name and version, as the desktop, the desktop entry and --version give them.
extern const char* const kApplicationName;
extern const char* const kApplicationVersion;

// What the window's own options set; each one left out keeps the window's default (precise
// mode, kept line ends, the menu's level, the fields' texts and the documents folder).
struct TStartOptions {
    // --mode, --line-ends and --level, as the companion takes them.
    TPassWords pass;
    // --author and --doc-version.
    std::optional<std::string> author;
    std::optional<std::string> version;
    // The folder to show as the root folder: the first argument that is no option (the desktop
    // passes the folder a user opens the program on, and may pass several), absolute, against
    // the current folder when it is relative.
    std::optional<std::string> folder;
};

// Handles --version, --help and a missing display. Gives the exit code when the program is to
// end at once (1 when what an option prints cannot be written or there is no display; 2, with
// the refusal on standard error, when there is no display and one of the window's own options
// is wrong), nothing when it is to open its window; other arguments are the toolkit's.
std::optional<int> HandleStartOptions(int argc, char** argv);

// Reads the window's options: --mode, --line-ends, --level, --author and --doc-version, each as
// "--name VALUE" or "--name=VALUE", and the folder; after "--" every argument is a folder.
// Gives the refusal of the first wrong one in the companion's words, or empty. With
// toolkitTaken false (before the toolkit has taken its own options out of the arguments) only
// the window's own options are judged; with it true any other option is refused too.
std::string ReadStartOptions(int argc, char** argv, bool toolkitTaken, TStartOptions& options);

// The refusal as the window tells it, in a message box (the project's, which a test can
// answer); gives the exit code for a wrong command line, 2.
int RefuseStartOptions(const std::string& refusal);

// While it exists (around the making of the application object), the toolkit's fatal message,
// which it gives when it cannot open a display or the platform it is told to use, ends the
// program with exit status 1 and a message that no display could be opened, pointing to
// quillmark-batch, instead of aborting it (with 2 and the refusal when HandleStartOptions found
// one of the window's own options wrong). The toolkit's other messages pass as before.
class TDisplayOpening {
public:
    TDisplayOpening();
    ~TDisplayOpening();
    TDisplayOpening(const TDisplayOpening&) = delete;
    TDisplayOpening& operator=(const TDisplayOpening&) = delete;
};

} // namespace quillmark
