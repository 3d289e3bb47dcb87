#include "ui/StartOptions.h"

#include "platform/StandardDescriptors.h"
#include "ui/qt/MessageBox.h"
#include "ui/qt/SystemText.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillmark {

const char* const kApplicationName = "Quillmark";
const char* const kApplicationVersion = QUILLMARK_VERSION;

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Whether the toolkit has somewhere to show a window: a platform named on the command line or
// in the environment, or an X11 or Wayland display.
bool HasDisplay(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform=")) {
            return true;
        }
    }
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#endif
}

// The exit code once an option has printed what it prints: 0 when all of it reached standard
// output, 1 (with a message on standard error) when that output is full or closed.
int EndOfPrinting() {
    if (StandardOutputArrived()) {
        return 0;
    }
    std::fprintf(stderr, "quillmark: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

// Says why the window cannot open, and where the same work can be done.
void PrintNoDisplay(const char* why) {
    std::fprintf(stderr,
                 "quillmark: %s.\n"
                 "quillmark-batch does the same work in a terminal; see quillmark-batch --help.\n",
                 why);
}

// The exit code of a wrong command line, as the companion's.
constexpr int kExitRefused = 2;

// The refusal as the companion prints its own, and where to read what is right.
std::string RefusalText(const std::string& refusal) {
    return refusal + "\nTry 'quillmark --help'.";
}

// Where the value of the option of that name (one of kValueOptions) is kept.
std::optional<std::string>& Slot(TStartOptions& options, std::string_view name) {
    if (name == "--mode") {
        return options.pass.mode;
    }
    if (name == "--line-ends") {
        return options.pass.lineEnds;
    }
    if (name == "--level") {
        return options.pass.level;
    }
    return name == "--author" ? options.author : options.version;
}

// The window's options, each with the value it takes as the help names it.
constexpr std::pair<std::string_view, std::string_view> kValueOptions[] = {
    {"--mode", "MODE"},   {"--line-ends", "keep|crlf"}, {"--level", "LEVEL"},
    {"--author", "TEXT"}, {"--doc-version", "TEXT"},
};

// The folder argument made absolute against the current folder, as bytes: on POSIX a path is
// bytes, and the file system decides the rest.
std::string AbsoluteFolder(std::string_view arg) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(std::string(arg)), error);
    if (error) {
        return std::string(arg);
    }
    // Without its "." parts and trailing separators. ".." stays: behind a symbolic link it
    // leads elsewhere than the name before it, which only the file system knows.
    std::filesystem::path folder = absolute.root_path();
    for (const std::filesystem::path& part : absolute.relative_path()) {
        if (!part.empty() && part != ".") {
            folder /= part;
        }
    }
    return folder.string();
}

QtMessageHandler previousHandler = nullptr;
// The refusal of one of the window's own options, found before the toolkit took its own out;
// empty when they are right.
std::string earlyRefusal;

// Tells a refusal as the companion tells its own, and gives the exit code for it.
int PrintRefusal(const std::string& refusal) {
    std::fprintf(stderr, "quillmark: %s\n", RefusalText(refusal).c_str());
    std::fflush(stderr);
    return kExitRefused;
}

void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // A wrong option is told first: it would be as wrong with a display.
        if (!earlyRefusal.empty()) {
            std::_Exit(PrintRefusal(earlyRefusal));
        }
        PrintNoDisplay("no display could be opened for the window");
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

} // namespace

TDisplayOpening::TDisplayOpening() {
    previousHandler = qInstallMessageHandler(EndWithoutDisplay);
}

TDisplayOpening::~TDisplayOpening() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

std::optional<int> HandleStartOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            std::printf("%s %s\n", kApplicationName, kApplicationVersion);
            return EndOfPrinting();
        }
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "Usage: quillmark [toolkit options] [--mode precise|careful|classic] "
                "[--line-ends keep|crlf] [--level LEVEL] [--author TEXT] [--doc-version TEXT] "
                "[FOLDER]\n"
                "Opens the Quillmark window, which inserts Javadoc comment skeletons into the "
                "Java files of a folder tree.\n"
                "FOLDER, if given, is shown as the root folder; the options set what the window "
                "starts with.\n"
                "quillmark-batch does the same work from a terminal.\n\n"
                "  --mode MODE            the pass: precise (the default), careful or classic "
                "(the menu's Default pass)\n"
                "  --line-ends keep|crlf  keep each file's own line ends (the default), or end "
                "every line with CR LF\n"
                "  --level LEVEL          precise mode's level: public, protected, package or "
                "private\n"
                "  --author TEXT          the author of the class comments\n"
                "  --doc-version TEXT     the version of the class comments\n"
                "  --help                 show this help and end\n"
                "  --version              show the version and end\n\n"
                "quillmark --mode classic --line-ends crlf starts with the pass and the line "
                "ends of earlier versions.\n");
            return EndOfPrinting();
        }
    }
    TStartOptions options;
    earlyRefusal = ReadStartOptions(argc, argv, false, options);
    if (!HasDisplay(argc, argv)) {
        // A wrong option is told first: it would be as wrong with a display.
        if (!earlyRefusal.empty()) {
            return PrintRefusal(earlyRefusal);
        }
        PrintNoDisplay("there is no display to open the window on (neither DISPLAY nor "
                       "WAYLAND_DISPLAY is set)");
        return 1;
    }
    return std::nullopt;
}

std::string ReadStartOptions(int argc, char** argv, bool toolkitTaken, TStartOptions& options) {
    std::vector<std::string> unexpected;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !arg.starts_with('-')) {
            if (!arg.empty() && !options.folder) {
                options.folder = AbsoluteFolder(arg);
            }
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto* known = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                         [&](const auto& option) { return option.first == name; });
        if (known == std::end(kValueOptions)) {
            unexpected.emplace_back(arg);
            continue;
        }
        if (equals != std::string_view::npos) {
            Slot(options, name) = std::string(arg.substr(equals + 1));
        } else if (i + 1 < argc) {
            Slot(options, name) = std::string(argv[++i]);
        } else {
            return NeedsValueText(known->first, known->second);
        }
    }
    if (toolkitTaken && !unexpected.empty()) {
        return UnexpectedArgumentsText(unexpected);
    }
    // The words are judged against the mode the window starts in.
    TRunSettings settings{.mode = TCommentMode::Precise};
    return ApplyPassWords(options.pass, settings);
}

int RefuseStartOptions(const std::string& refusal) {
    ShowMessageBox(nullptr, SystemText(RefusalText(refusal)), QString::fromLatin1(kApplicationName),
                   QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
    return kExitRefused;
}

} // namespace quillmark
