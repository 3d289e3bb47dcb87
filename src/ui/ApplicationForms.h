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
    // Creates the three forms and sets MainForm, AboutBox and WaitDialog. This object owns all
    // three. The main window is the parent window of the two dialogs, which stay hidden until
    // shown modally over it, but it does not free them: this object does, before it.
    TApplicationForms();
    // Frees the forms in the opposite order and clears the globals.
    ~TApplicationForms();
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;

private:
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TAboutBox> FAboutBox;
    std::unique_ptr<TWaitForm> FWaitForm;
};

} // namespace quillmark
