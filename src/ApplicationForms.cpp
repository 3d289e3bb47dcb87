/*
 * Builds the main window, then the About box and the progress dialog, passing the main window to
 * each, and registers the dialog as the worker's progress view; teardown runs in reverse order.
 */
#include "ApplicationForms.h"

#include "AboutUnit.h"
#include "LoadUnit.h"
#include "MainUnit.h"
#include "WaitUnit.h"

namespace quillmark {

TApplicationForms::TApplicationForms() {
    mainForm_ = std::make_unique<TMainForm>();
    MainForm = mainForm_.get();
    aboutBox_ = std::make_unique<TAboutBox>(MainForm);
    AboutBox = aboutBox_.get();
    waitForm_ = std::make_unique<TWaitForm>(MainForm);
    WaitDialog = waitForm_.get();
    SetWaitForm(WaitDialog);
}

TApplicationForms::~TApplicationForms() {
    // Unregistered before the dialog is freed, so WaitForm() returns null rather than a pointer to
    // a freed view.
    SetWaitForm(nullptr);
    WaitDialog = nullptr;
    waitForm_.reset();
    AboutBox = nullptr;
    aboutBox_.reset();
    MainForm = nullptr;
    mainForm_.reset();
}

} // namespace quillmark
