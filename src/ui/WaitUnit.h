// The progress dialog: runs one batch on a worker thread and shows, modally, what the worker
// is doing, with an Abort button that stops it after the file in work.
#pragma once

#include "core/run/LoadThread.h"
#include "core/run/ProgressView.h"
#include "core/run/RunSettings.h"
#include "core/run/RunSummary.h"
#include "platform/TThread.h"
#include "ui_WaitUnit.h"

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace quillmark {

struct TPreview;

class TWaitForm : public QDialog, public TProgressView, public Ui_TWaitForm {
    Q_OBJECT

public:
    explicit TWaitForm(QWidget* parent = nullptr);
    ~TWaitForm() override;

    // Runs one batch over the tree: starts the worker and shows the dialog modally until the
    // worker has ended. Returns with the dialog hidden and the worker freed. When the
    // application is told to quit meanwhile, the dialog goes at once, the worker is stopped
    // after the file in work and waited for, and the quit request is passed on afterwards.
    void RunBatch(const TRunSettings& settings);
    // Makes the preview of a run with the settings on a worker thread, with the dialog shown
    // as for a run, and writes nothing. True when every file was looked at; false when Abort
    // or a quit request stopped it, or a failure ended it (RunFailure), and then the preview
    // holds only part of the tree.
    bool RunPreview(const TRunSettings& settings, TPreview& preview);

    // The failure that ended the last run or preview at a file; null when it went through, was
    // aborted or was cut short by a quit request.
    std::exception_ptr RunFailure() const { return FFailure; }
    // The files of the last run that precise mode could not read as Java, in list order, each
    // left as it was; empty after a run cut short by a quit request.
    const std::vector<TLoadThread::TUnreadableFile>& UnreadableFiles() const { return FUnreadable; }
    // Every file and folder the last run passed over, one line each naming it and saying why
    // (PassedOverLines); empty after a run cut short by a quit request.
    const std::vector<std::string>& PassedOver() const { return FPassedOver; }
    // How the last run ended, in the summary's words; empty text when no worker ran or the
    // run was cut short by a quit request.
    const TRunSummary& Summary() const { return FSummary; }
    // The files the last run listed and the ones it rewrote (whose bytes changed), as its
    // worker counted them; 0 when no worker ran.
    std::size_t ListedCount() const { return FListed; }
    std::size_t RewrittenCount() const { return FRewritten; }

    // The worker's report, on the main thread, before it rewrites file index of count: the
    // bar, busy until then, shows the files done.
    void SetProgress(std::int32_t index, std::int32_t count) override;

    void AbortButtonClick(QObject* Sender);
    // The worker's termination handler, on the main thread, once its body has ended.
    void ThreadDone(TThread& Sender);
    // The close check: the dialog closes only once the worker has ended.
    void FormCloseQuery(QObject* Sender, bool& CanClose);

    // Esc presses the cancel button, which is Abort; it never closes the dialog itself.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the dialog modally while the worker runs, and returns once it has ended, with its
    // failure kept; false when no thread could be made (the failure is kept too).
    bool RunWorker(TThread& worker);
    void BringOwnerToFront();
    void EndForQuit();

    // The worker while one runs.
    TThread* FThread = nullptr;
    bool FCanClose = true;
    bool FQuitRequested = false;
    std::exception_ptr FFailure;
    std::vector<TLoadThread::TUnreadableFile> FUnreadable;
    std::vector<std::string> FPassedOver;
    TRunSummary FSummary;
    std::size_t FListed = 0;
    std::size_t FRewritten = 0;
};

// The application's progress dialog, created at start-up. (The worker reaches the same object
// as its progress view, WaitForm().)
extern TWaitForm* WaitDialog;

} // namespace quillmark
