// Utility routines of the main window: the shell folder services (the folder picker, the
// user's documents folder). They are implemented with the window library.
#pragma once

#include <string>

class QWidget;

namespace quillmark {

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
