// Utility routines: the file list of a run (every file under a root folder whose name matches
// a mask, through the directory search), and the shell folder services of the main window.
#pragma once

#include "platform/TStringList.h"

#include <string>

class QWidget;

namespace quillmark {

// ---- File list ----

// Empties list, then fills it with the full name of every file under root, at any depth, whose
// name matches mask, depth first: a folder's matching files, then each subfolder with all below
// it. Hidden folders and folders whose names begin with "." are not entered (the root itself
// is searched whatever its name). A root that does not resolve (empty, relative, missing) or
// that names a file gives an empty list. No failure is reported: a folder that cannot be read
// contributes nothing and the rest of the tree is still listed.
void BuildFileList(const std::string& root, const std::string& mask, TStringList& list);

// True when root names a folder that BuildFileList searches: it resolves and is not a file.
bool RootFolderExists(const std::string& root);

// The path with every component spelled as the directory search delivers it, a trailing
// separator kept; empty when the path does not resolve. Only a path that begins with a drive
// designator resolves (on POSIX: an absolute path, "/" playing the designator's part).
std::string GetTruePathName(const std::string& path);

// The path without its last character when that is a separator; one separator at most.
std::string StripTrailingBackslash(const std::string& path);

// Appends to list the files of folder (given without a trailing separator; "" is the POSIX
// root) whose names match mask, then does the same for each subfolder that is neither hidden
// nor system nor named with a leading ".", each at once as it is delivered.
void AddMatchingFiles(const std::string& folder, const std::string& mask, TStringList& list);

// ---- Shell folder services (implemented with the window library) ----

// The special folder that is the user's documents folder. The Windows shell header defines the
// same name as a macro of the same value; then that one is used.
#ifndef CSIDL_PERSONAL
constexpr int CSIDL_PERSONAL = 5;
#endif

// Shows the modal folder-browse dialog over owner with startFolder preselected; gives the folder
// chosen, startFolder when cancelled, or empty when the choice has no file-system path.
std::string SelectFolder(QWidget* owner, const std::string& title, const std::string& startFolder);

// The file-system path of the special folder csidl (CSIDL_PERSONAL), or empty when unknown.
std::string SpecialFolderPath(int csidl);

} // namespace quillmark
