#include "ui/ApplicationForms.h"

#include "core/run/ProgressView.h"
#include "ui/AboutUnit.h"
#include "ui/MainUnit.h"
#include "ui/WaitUnit.h"

namespace quillmark {

TApplicationForms::TApplicationForms() {
    FMainForm = std::make_unique<TMainForm>();
    MainForm = FMainForm.get();
    FAboutBox = std::make_unique<TAboutBox>(MainForm);
    AboutBox = FAboutBox.get();
    FWaitForm = std::make_unique<TWaitForm>(MainForm);
    WaitDialog = FWaitForm.get();
    SetWaitForm(WaitDialog);
}

TApplicationForms::~TApplicationForms() {
    SetWaitForm(nullptr);
    WaitDialog = nullptr;
    FWaitForm.reset();
    AboutBox = nullptr;
    FAboutBox.reset();
    MainForm = nullptr;
    FMainForm.reset();
}

} // namespace quillmark
