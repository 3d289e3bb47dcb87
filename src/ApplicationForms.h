// The application's three forms, created as start-up creates them and kept for the program's
// life: the main window, then the About box, then the progress dialog, which also becomes the
// worker's progress view.
#pragma once

#include <memory>

namespace quillmark {

class TMainForm;
class TAboutBox;
class TWaitForm;

class TApplicationForms {
public:
    // Sets MainForm, AboutBox and WaitDialog; the last two are owned by the main window and
    // stay hidden.
    TApplicationForms();
    // Frees them in the opposite order and clears the globals.
    ~TApplicationForms();
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;

private:
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TAboutBox> aboutBox_;
    std::unique_ptr<TWaitForm> waitForm_;
};

} // namespace quillmark
