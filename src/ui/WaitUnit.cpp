#include "ui/WaitUnit.h"

#include "core/run/DiffThread.h"
#include "core/run/PassedOver.h"
#include "ui/PreviewUnit.h"
#include "ui/qt/FormGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QShowEvent>

#include <string_view>

namespace quillmark {

TWaitForm* WaitDialog = nullptr;

namespace {

constexpr QSize kDesignSize(172, 60);

// Routes the application's events through the dialog while one run is shown, so that it sees
// a quit request before the application starts closing its windows.
class TApplicationEventWatch {
public:
    explicit TApplicationEventWatch(QObject& watcher) : FWatcher(watcher) {
        qApp->installEventFilter(&FWatcher);
    }
    ~TApplicationEventWatch() { qApp->removeEventFilter(&FWatcher); }
    TApplicationEventWatch(const TApplicationEventWatch&) = delete;
    TApplicationEventWatch& operator=(const TApplicationEventWatch&) = delete;

private:
    QObject& FWatcher;
};

} // namespace

TWaitForm::TWaitForm(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The design without the bar, and below the text as much room as the bar takes.
    ProgressBar->hide();
    QSize size = ScaledDesignSize(*this, kDesignSize);
    ProgressBar->show();
    size.rheight() += ProgressBar->sizeHint().height() + WaitLayout->spacing();
    setFixedSize(size);
    connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(AbortButton); });
}

TWaitForm::~TWaitForm() = default;

void TWaitForm::RunBatch(const TRunSettings& settings) {
    FUnreadable.clear();
    FPassedOver.clear();
    FSummary = {};
    FListed = 0;
    FRewritten = 0;
    TLoadThread worker(settings);
    if (!RunWorker(worker) || FQuitRequested) {
        return;
    }
    // What the worker could not read, the summary and the counts are kept before it is freed.
    FUnreadable = worker.Unreadable();
    FPassedOver =
        PassedOverLines(settings.root, worker.FoldersNotRead(), FUnreadable, worker.NotText());
    FSummary = SummarizeRun(worker, settings.mode);
    FListed = worker.Files().Count();
    FRewritten = worker.Changed();
}

bool TWaitForm::RunPreview(const TRunSettings& settings, TPreview& preview) {
    TDiffThread worker(settings, [&preview](std::string_view, const TFileDiff& file) {
        AddFileDiff(preview, file.diff);
    });
    if (!RunWorker(worker) || FQuitRequested) {
        return false;
    }
    preview.passedOver = PassedOverLines(settings.root, worker.FoldersNotRead(),
                                         worker.Unreadable(), worker.NotText());
    return worker.Complete();
}

bool TWaitForm::RunWorker(TThread& worker) {
    WaitLabel->setText(QStringLiteral("Making files list..."));
    // Busy while the list is made.
    ProgressBar->setRange(0, 0);
    AbortButton->setEnabled(true);
    BringOwnerToFront();
    FCanClose = false;
    FQuitRequested = false;
    FFailure = nullptr;
    worker.SetOnTerminate([this](TThread& sender) { ThreadDone(sender); });
    worker.SetFreeOnTerminate(false);
    FThread = &worker;
    {
        const TApplicationEventWatch watch(*this);
        try {
            worker.Start();
        } catch (...) {
            // No thread could be made: the work ends before it began, as a failed one.
            FThread = nullptr;
            FCanClose = true;
            FFailure = std::current_exception();
            return false;
        }
        exec();
    }
    // Waits for the worker's thread, serving its calls meanwhile.
    worker.WaitFor();
    FThread = nullptr;
    if (FQuitRequested) {
        // The quit request that ended the work is carried out now that the worker is done.
        FFailure = nullptr;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return true;
}

void TWaitForm::SetProgress(std::int32_t index, std::int32_t count) {
    WaitLabel->setText(QString::asprintf("Process %d of %d", index, count));
    ProgressBar->setRange(0, count);
    ProgressBar->setValue(index - 1);
}

void TWaitForm::AbortButtonClick(QObject* /*Sender*/) {
    WaitLabel->setText(QStringLiteral("Aborting..."));
    AbortButton->setEnabled(false);
    if (FThread) {
        FThread->Terminate();
    }
}

void TWaitForm::ThreadDone(TThread& Sender) {
    FFailure = Sender.FatalException();
    FCanClose = true;
    close();
}

void TWaitForm::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
    CanClose = FCanClose;
}

void TWaitForm::reject() {
    AbortButton->click();
}

void TWaitForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Rejected);
}

void TWaitForm::showEvent(QShowEvent* event) {
    // The first showing is centred over the owner; from then on the dialog keeps its place.
    QDialog::showEvent(event);
    setAttribute(Qt::WA_Moved);
}

bool TWaitForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::Quit && FThread) {
        EndForQuit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TWaitForm::BringOwnerToFront() {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible() && owner->isEnabled()) {
        owner->raise();
        owner->activateWindow();
    }
}

void TWaitForm::EndForQuit() {
    // The stop request goes out now, so that no file after the one in work is begun while the
    // modal loop unwinds; RunBatch then frees the worker as after any run.
    FThread->Terminate();
    FQuitRequested = true;
    done(QDialog::Rejected);
}

} // namespace quillmark
