#include "tools/BatchOptions.h"

#include "core/run/FileTypeMask.h"
#include "core/run/RunWords.h"
#include "core/run/SettingsFile.h"
#include "tools/BatchSettings.h"
#include "tools/Console.h"
#include "tools/StandardOutput.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace quillmark::batch {

namespace {

constexpr const char* kValueOptions[] = {
    "--type",  "--author",  "--doc-version",    "--level",  "--mode",   "--line-ends",
    "--color", "--exclude", "--stdin-filepath", "--config", "--release"};

// The arguments after the program's name, in order. An option given as "--author=" is passed on as
// "--author" and an empty value, so that it gives an empty text instead of taking the next argument
// as its value.
std::vector<std::string> ParserArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        optionsEnded = optionsEnded || argument == "--";
        const auto emptyValue = [&](const char* option) {
            return argument.size() == std::string_view(option).size() + 1 &&
                   argument.starts_with(option) && argument.back() == '=';
        };
        if (!optionsEnded &&
            std::any_of(std::begin(kValueOptions), std::end(kValueOptions), emptyValue)) {
            arguments.emplace_back(argument.substr(0, argument.size() - 1));
            arguments.emplace_back();
        } else {
            arguments.emplace_back(argument);
        }
    }
    return arguments;
}

// A file type names a mask when it gives one in parentheses or holds a wildcard; "Java" alone
// would match only a file of that very name. Empty when it is accepted.
std::string FileTypeRefusal(const std::string& type) {
    if (type.find('(') != std::string::npos || type.find_first_of("*?") != std::string::npos) {
        return {};
    }
    return "--type " + type +
           " names no mask: give one in parentheses, as in \"Java (*.java)\", or with a "
           "wildcard, as in \"*.java;*.jav\"";
}

// The refusal of a file type whose mask selects nothing sensible; empty when it is accepted.
std::string MaskRefusal(const TRunSettings& run, const std::string& type) {
    const TSettingsCheck check = CheckRunSettings(run);
    if (!check.maskGiven) {
        return "--type gives an empty mask";
    }
    if (!check.maskNamesFiles) {
        return "--type: a mask names files, not folders: " + run.mask;
    }
    return FileTypeRefusal(type);
}

// The refusal of a number (of jobs, a Java release) that is no whole number of at least 1; empty
// when it is one.
std::string WholeNumberRefusal(std::string& value) {
    const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t first = value.find_first_not_of('0');
    if (!digits || first == std::string::npos) {
        return "takes a whole number of at least 1, not \"" + value + "\"";
    }
    const std::string max = std::to_string(INT_MAX);
    const std::string_view number = std::string_view(value).substr(first);
    if (number.size() > max.size() || (number.size() == max.size() && number > max)) {
        return value + " is too large (at most " + max + ")";
    }
    return {};
}

// The options of the paths a run takes: the operands, the excludes and the files git ignores.
void AddPathOptions(CLI::App& app, TBatchOptions& options) {
    app.add_option("--exclude", options.excludes,
                   "Leave out the files below a folder operand whose path matches PATTERN (\"*\", "
                   "\"?\", \"[...]\", \"**\" across folders); repeatable")
        ->option_text("PATTERN")
        ->allow_extra_args(false);
    app.add_flag("--force-exclude", options.forceExclude,
                 "Leave out the files named as operands too where --exclude, git's ignore rules "
                 "or --type leave them out (for hooks that name each file)");
    app.add_flag("--no-ignore", options.noIgnore,
                 "Take the files git ignores too (without it, inside a git work tree, they are "
                 "left out)");
    app.add_option("--stdin-filepath", options.stdinFilepath,
                   "The name standard input (\"-\") goes by in messages and in the diff")
        ->option_text("NAME");
    app.add_option("PATH", options.operands,
                   "Files and folders to rewrite, relative to the current folder or absolute; "
                   "\"-\" reads standard input and writes the result to standard output")
        ->required();
}

// Checks an option's value against the words the core takes for it.
CLI::Validator OneOf(const std::vector<std::string>& words) {
    return CLI::Validator([&words](const std::string& value) { return WordRefusal(value, words); },
                          "");
}

// Writes text to standard output and tells whether all of it got there.
bool PrintOut(const std::string& text) {
    WriteOut(text);
    return FinishOut();
}

// The words of text, wrapped into lines of at most width columns (a word longer than a line
// stands alone); the first line begins at column start, every further one at column indent.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t start,
                    std::size_t width) {
    std::string out;
    std::size_t column = start;
    bool lineBegun = false;
    while (!text.empty()) {
        const std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos) {
            break;
        }
        text.remove_prefix(begin);
        const std::string_view word = text.substr(0, text.find(' '));
        text.remove_prefix(word.size());
        if (lineBegun && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineBegun = false;
        }
        if (lineBegun) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineBegun = true;
    }
    return out;
}

// The examples and the exit codes, after the options.
const std::pair<const char*, const char*> kExamples[] = {
    {"quillmark-batch --check ~/app/src",
     "Names the files a run would change, and exits 1 if there is one (for CI)."},
    {"quillmark-batch --diff ~/app/src | less -R", "Shows what a run would change."},
    {"quillmark-batch -y --mode classic --line-ends crlf ~/app/src",
     "Writes the bytes the window's Make writes with its Default pass and without Keep line "
     "ends."},
};
const std::pair<const char*, const char*> kExitCodes[] = {
    {"0", "Done; with --check, no file would change."},
    {"1", "Declined, a file failed (each is named with the reason), output could not be written "
          "or git did not say in time which files it ignores; with --check, a file would "
          "change."},
    {"2", "A wrong command line, an operand, mask or settings file refused, or no terminal to "
          "ask on; with --check, a file or folder that could not be read (as Java or at all), "
          "or git that did not say in time which files it ignores."},
    {"130 143 129 131", "Stopped by INT, TERM, HUP or QUIT (128 + the signal's number)."},
};

// Help as a terminal user reads it: wrapped to the terminal's width, each option's value named
// in words ("--jobs N") and no type or default markers, then examples and the exit codes.
class THelpFormatter : public CLI::Formatter {
public:
    explicit THelpFormatter(std::size_t width)
        : FWidth(std::max<std::size_t>(width, 40)), FColumn(std::min<std::size_t>(30, FWidth / 3)) {
        column_width(FColumn);
    }

    std::string make_description(const CLI::App* app) const override {
        return Wrapped(app->get_description(), 0, 0, FWidth) + "\n\n";
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_expected_max() == 0 || option->get_positional()) {
            return {};
        }
        std::string value = option->get_option_text();
        if (value.empty()) {
            value = option->get_lnames().empty() ? "VALUE" : option->get_lnames().front();
            std::transform(value.begin(), value.end(), value.begin(),
                           [](unsigned char c) { return c == '-' ? '_' : std::toupper(c); });
        }
        return " " + value;
    }

    std::string make_option(const CLI::Option* option, bool positional) const override {
        return Row(make_option_name(option, positional) + make_option_opts(option),
                   make_option_desc(option));
    }

    std::string make_footer(const CLI::App*) const override {
        std::string out = "Examples:\n";
        for (const auto& [command, meaning] : kExamples) {
            out += "  " + Wrapped(command, 4, 2, FWidth) + "\n    " +
                   Wrapped(meaning, 4, 4, FWidth) + "\n";
        }
        out += "\nExit codes:\n";
        for (const auto& [code, meaning] : kExitCodes) {
            out += Row(code, meaning);
        }
        return out;
    }

private:
    // One term and its description: the description beside the term, two blanks or more after
    // it, or below it when the term reaches nearer the description's column.
    std::string Row(const std::string& term, const std::string& description) const {
        std::string out = "  " + term;
        if (out.size() + 2 > FColumn) {
            out += '\n';
            out.append(FColumn, ' ');
        } else {
            out.append(FColumn - out.size(), ' ');
        }
        return out + Wrapped(description, FColumn, FColumn, FWidth) + "\n";
    }

    const std::size_t FWidth;
    const std::size_t FColumn;
};

// The pass, the line ends and the conventions of a terminal tool, as given on the command line.
struct TConventionValues {
    bool careful = false;
    bool precise = false;
    std::string mode = "precise";
    std::string level = "protected";
    int release = 0;
    bool keepLineEnds = false;
    std::string lineEnds = "keep";
    std::string colour = "auto";
    bool stopOnError = false;
    CLI::Option* levelOption = nullptr;
    CLI::Option* releaseOption = nullptr;
    CLI::Option* includeGeneratedOption = nullptr;
};

void AddConventionOptions(CLI::App& app, TBatchOptions& options, TConventionValues& values) {
    CLI::Option* mode =
        app.add_option("--mode", values.mode,
                       "The pass: precise (the default) reads each file as Java and gives every "
                       "undocumented declaration at or above --level a comment with exactly its "
                       "tags, leaving files it cannot read as they are; careful leaves out every "
                       "comment that would land inside a comment or a literal, or next to a doc "
                       "comment already there; classic is the window's Default pass")
            ->check(OneOf(ModeWords()))
            ->option_text("MODE");
    CLI::Option* careful =
        app.add_flag("--careful", values.careful, "Short for --mode careful")->excludes(mode);
    app.add_flag("--precise", values.precise, "Short for --mode precise")
        ->excludes(mode)
        ->excludes(careful);
    values.levelOption =
        app.add_option("--level", values.level,
                       "Precise mode: the narrowest access documented: public, protected (the "
                       "default), package or private")
            ->check(OneOf(LevelWords()))
            ->option_text("LEVEL");
    values.releaseOption =
        app.add_option("--release", values.release,
                       "Precise mode: read the files as Java release N reads them; below 23, "
                       "runs of /// comments are plain comments, not doc comments (the default: "
                       "the newest Java)")
            ->check(CLI::Validator(WholeNumberRefusal, ""))
            ->option_text("N");
    values.includeGeneratedOption =
        app.add_flag("--include-generated", options.run.includeGenerated,
                     "Precise mode: comment the files that declare themselves generated too "
                     "(without it they are left as they are and counted)");
    CLI::Option* lineEnds =
        app.add_option("--line-ends", values.lineEnds,
                       "keep (the default): keep each file's own line ends and add only whole "
                       "lines, and leave a file that would not change unwritten; crlf: end every "
                       "line of every file with CR LF, as the window does without Keep line ends")
            ->check(OneOf(LineEndWords()))
            ->option_text("keep|crlf");
    app.add_flag("--keep-line-ends", values.keepLineEnds, "Short for --line-ends keep")
        ->excludes(lineEnds);
    app.add_flag("--check", options.check,
                 "Change nothing; print the files a run would change, one a line (with --diff, "
                 "the diff instead), and exit 1 if there is one");
    app.add_option("--color", values.colour,
                   "Colours in the diff: auto (the default: on a terminal), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->option_text("WHEN");
    app.add_flag("--stop-on-error", values.stopOnError,
                 "End the run at the first file that fails, instead of going on with the others");
}

// Applies the values to the options; gives a refusal of the command line, or empty.
std::string ApplyConventions(const TConventionValues& values, TBatchOptions& options) {
    TPassWords words;
    words.mode = values.careful ? "careful" : values.precise ? "precise" : values.mode;
    words.lineEnds = values.keepLineEnds ? "keep" : values.lineEnds;
    words.level = values.level;
    if (values.levelOption->count() == 0 && *words.mode != "precise") {
        // The default level stands only for precise mode; another mode takes none.
        words.level.reset();
    }
    if (std::string refusal = ApplyPassWords(words, options.run); !refusal.empty()) {
        return refusal;
    }
    const std::pair<const CLI::Option*, std::string> preciseOnly[] = {
        {values.releaseOption, "--release"},
        {values.includeGeneratedOption, "--include-generated"}};
    for (const auto& [option, name] : preciseOnly) {
        if (option->count() > 0 && *words.mode != "precise") {
            return name + " requires precise mode";
        }
    }
    // Java has read runs of "///" comments as doc comments since release 23.
    options.run.markdownDocComments = values.releaseOption->count() == 0 || values.release >= 23;
    options.colour = values.colour == "always"  ? TColourWhen::Always
                     : values.colour == "never" ? TColourWhen::Never
                                                : TColourWhen::Auto;
    options.run.goOnAfterFailure = !values.stopOnError;
    return {};
}

// The width help is wrapped to: COLUMNS when it holds a width, as GNU tools take it, else the
// terminal's.
std::size_t HelpWidth() {
    const char* columns = std::getenv("COLUMNS");
    if (columns != nullptr && *columns != '\0' && std::strlen(columns) < 6 &&
        std::all_of(columns, columns + std::strlen(columns),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        if (const int width = std::atoi(columns); width > 0) {
            return static_cast<std::size_t>(width);
        }
    }
    return TerminalWidth(stdout);
}

// The parser's refusal in the help's words: an option given without its value is told with the
// value as the help names it ("--jobs needs a value: --jobs N"), not by the parser's type
// ("--jobs: 1 required INT missing").
std::string Plain(const CLI::App& app, const std::string& refusal) {
    const std::size_t colon = refusal.find(": ");
    if (colon == std::string::npos || !refusal.ends_with(" missing") ||
        refusal.find(" required ", colon) == std::string::npos) {
        return refusal;
    }
    const std::string name = refusal.substr(0, colon);
    try {
        return NeedsValueText(name, app.get_option(name)->get_option_text());
    } catch (const CLI::OptionNotFound&) {
        return refusal;
    }
}

constexpr const char* kDescription =
    "Inserts doc comment skeletons into every file named and every matching file under the "
    "folders named, rewriting each file in place.";

// What the command line gives, before it is checked as a whole.
struct TParsedLine {
    TBatchOptions options;
    TConventionValues conventions;
    int jobs = DefaultJobs();
    // --config FILE, --no-config.
    std::string config;
    bool noConfig = false;
    // The settings file that was applied; empty for none.
    std::string settingsPath;
};

void DefineOptions(CLI::App& app, TParsedLine& line) {
    TBatchOptions& options = line.options;
    app.formatter(std::make_shared<THelpFormatter>(HelpWidth()));
    app.set_version_flag("--version", "quillmark-batch " QUILLMARK_VERSION);
    app.add_option("--type", options.type,
                   "File type: a mask, or a text with the mask in parentheses (default: \"" +
                       options.type + "\")")
        ->option_text("TYPE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--author", options.run.author,
                   "Author for the class comments (default: git's user.name, else the login "
                   "name)")
        ->option_text("TEXT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--doc-version", options.run.version,
                   "Version for the class comments (default: " + options.run.version + ")")
        ->option_text("TEXT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("-y,--yes", options.yes, "Rewrite without asking");
    CLI::Option* list =
        app.add_flag("-n,--list", options.list,
                     "Print the files a run would take, in run order, and change nothing");
    CLI::Option* quiet =
        app.add_flag("-q,--quiet", options.quiet, "Print only what failed: no summary");
    app.add_flag("-v,--verbose", options.verbose, "Name each file changed, as it is saved")
        ->excludes(quiet);
    AddConventionOptions(app, options, line.conventions);
    app.get_option("--check")->excludes(list);
    app.add_flag("--diff", options.diff,
                 "Print a unified diff of what the run would write, and change nothing")
        ->excludes(list);
    app.add_option("-j,--jobs", line.jobs,
                   "Number of files rewritten at once (default: the number of cores)")
        ->check(CLI::Validator(WholeNumberRefusal, ""))
        ->option_text("N");
    CLI::Option* config =
        app.add_option("--config", line.config,
                       "Take the settings from FILE instead of the .quillmark.toml found above "
                       "the operands")
            ->option_text("FILE");
    app.add_flag("--no-config", line.noConfig, "Take no settings file")->excludes(config);
    AddPathOptions(app, options);
}

// Parses the arguments, given in order. Gives true to go on; otherwise, when the program has
// to end at once (--help, --version, a wrong command line), prints what is due and sets
// exitCode.
bool ParseLine(CLI::App& app, std::vector<std::string> arguments, int& exitCode) {
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        exitCode = PrintOut(app.help()) ? kExitDone : kExitFailed;
        return false;
    } catch (const CLI::CallForVersion& version) {
        exitCode = PrintOut(std::string(version.what()) + '\n') ? kExitDone : kExitFailed;
        return false;
    } catch (const CLI::ParseError& error) {
        // An argument not understood tells more than the operands it may have been meant to
        // come before ("-V" alone is not a missing PATH).
        const std::vector<std::string> extras = app.remaining();
        const bool unexpected =
            !extras.empty() && (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr ||
                                dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr);
        exitCode = RefuseCommandLine(unexpected ? UnexpectedArgumentsText(extras)
                                                : Plain(app, error.what()));
        return false;
    }
    return true;
}

// A settings file refused: named with the line and the key in text, no command line to blame.
int RefuseSettings(const std::string& text) {
    std::cerr << "quillmark-batch: " << text << "\n";
    return kExitRefused;
}

// The arguments that stand for setting, the option's own value checks applied to them: none
// when the command line sets the option or one that excludes it (--careful for mode), since the
// command line wins; a list's values join those of the command line. Gives the refusal of the
// value, or empty.
std::string SettingArguments(const CLI::App& app, const TSetting& setting,
                             std::vector<std::string>& arguments) {
    const std::string name = "--" + setting.key;
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) {
        return "this quillmark-batch has no option " + name;
    }
    const auto given = [](const CLI::Option* o) { return o->count() > 0; };
    if (setting.kind != TSettingKind::Texts) {
        const std::set<CLI::Option*> excluded = option->get_excludes();
        if (given(option) || std::any_of(excluded.begin(), excluded.end(), given)) {
            return {};
        }
    }
    for (const std::string& value : setting.values) {
        if (setting.kind == TSettingKind::Flag) {
            if (value == "true") {
                arguments.push_back(name);
            }
        } else if (value.empty()) {
            arguments.insert(arguments.end(), {name, value});
        } else {
            // One argument, so that a value such as "-3" is never taken for an option.
            arguments.push_back(name + "=" + value);
        }
    }
    // The option's checks, on the setting alone.
    TParsedLine alone;
    CLI::App probe(kDescription, "quillmark-batch");
    DefineOptions(probe, alone);
    std::vector<std::string> probed = arguments;
    probed.emplace_back("-");
    std::reverse(probed.begin(), probed.end());
    try {
        probe.parse(probed);
    } catch (const CLI::ParseError& error) {
        return Plain(probe, error.what());
    }
    alone.options.run.mask = ExtractMask(alone.options.type);
    return MaskRefusal(alone.options.run, alone.options.type);
}

// Checks the parsed command line as a whole and gives the options, or sets exitCode.
std::optional<TBatchOptions> Finished(const CLI::App& app, TParsedLine& line, int& exitCode) {
    TBatchOptions& options = line.options;
    const auto refuse = [&](const std::string& refusal) {
        exitCode =
            RefuseCommandLine(line.settingsPath.empty()
                                  ? refusal
                                  : refusal + " (with the settings of " + line.settingsPath + ")");
        return std::nullopt;
    };
    if (const std::string refusal = ApplyConventions(line.conventions, options); !refusal.empty()) {
        return refuse(refusal);
    }
    options.authorGiven = app.count("--author") > 0;
    options.run.mask = ExtractMask(options.type);
    options.run.jobs = static_cast<std::size_t>(line.jobs);
    if (const std::string refusal = MaskRefusal(options.run, options.type); !refusal.empty()) {
        return refuse(refusal);
    }
    return std::move(options);
}

} // namespace

int RefuseCommandLine(const std::string& refusal) {
    std::cerr << "quillmark-batch: " << refusal << "\nTry 'quillmark-batch --help'.\n";
    return kExitRefused;
}

int DefaultJobs() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode) {
    const std::vector<std::string> given = ParserArguments(argc, argv);
    TParsedLine line;
    CLI::App app(kDescription, "quillmark-batch");
    DefineOptions(app, line);
    if (!ParseLine(app, given, exitCode)) {
        return std::nullopt;
    }
    std::optional<TSettingsFile> settings;
    try {
        settings = ChosenSettings(line.config, line.noConfig, line.options.operands,
                                  line.options.stdinFilepath);
    } catch (const ESettingsError& error) {
        exitCode = RefuseSettings(error.what());
        return std::nullopt;
    }
    if (!settings) {
        return Finished(app, line, exitCode);
    }
    // The settings go in front of the command line, each only where the command line sets
    // nothing in its place; parsed again as one, the command line then wins.
    std::vector<std::string> arguments;
    for (const TSetting& setting : settings->settings) {
        std::vector<std::string> own;
        if (const std::string refusal = SettingArguments(app, setting, own); !refusal.empty()) {
            exitCode = RefuseSettings(settings->path + ":" + std::to_string(setting.line) + ": " +
                                      setting.key + ": " + refusal);
            return std::nullopt;
        }
        arguments.insert(arguments.end(), own.begin(), own.end());
    }
    arguments.insert(arguments.end(), given.begin(), given.end());
    TParsedLine combined;
    CLI::App again(kDescription, "quillmark-batch");
    DefineOptions(again, combined);
    if (!ParseLine(again, arguments, exitCode)) {
        return std::nullopt;
    }
    combined.settingsPath = settings->path;
    return Finished(again, combined, exitCode);
}

} // namespace quillmark::batch
