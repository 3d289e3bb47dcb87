#include "core/run/PassedOver.h"

#include "core/run/TreeRun.h"
#include "core/run/vxUtils.h"
#include "platform/FileErrors.h"

namespace quillmark {

std::string UnreadableLine(std::string_view name, std::size_t line) {
    return "Cannot read " + std::string(name) + " as Java: line " + std::to_string(line);
}

std::string FirstLines(const std::vector<std::string>& lines, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) {
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    if (lines.size() > shown) {
        text += "\nand " + std::to_string(lines.size() - shown) + " more";
    }
    return text;
}

std::string FolderNotReadLine(const TFolderNotRead& folder) {
    return "Cannot read folder " + folder.path + ": " + SystemErrorText(folder.systemError);
}

std::string NotTextLine(std::string_view name) {
    return "Skipped " + std::string(name) + ": not text";
}

std::vector<std::string> PassedOverLines(const std::string& root, const TFoldersNotRead& folders,
                                         const std::vector<TLoadThread::TUnreadableFile>& files,
                                         const std::vector<std::string>& notText) {
    // Every listed name begins with the root as the list spells it, and a separator.
    const std::size_t rootLength = StripTrailingBackslash(GetTruePathName(root)).size();
    const auto below = [rootLength](const std::string& name) {
        return name.size() > rootLength ? DiffName(name, rootLength) : name;
    };
    std::vector<std::string> lines;
    lines.reserve(folders.size() + files.size() + notText.size());
    for (const TFolderNotRead& folder : folders) {
        lines.push_back(FolderNotReadLine(folder));
    }
    for (const TLoadThread::TUnreadableFile& file : files) {
        lines.push_back(UnreadableLine(below(file.name), file.line));
    }
    for (const std::string& name : notText) {
        lines.push_back(NotTextLine(below(name)));
    }
    return lines;
}

} // namespace quillmark
