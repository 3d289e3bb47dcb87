#include "ui/MainUnit.h"

#include "core/run/FileTypeMask.h"
#include "core/run/PassedOver.h"
#include "core/run/RunSettings.h"
#include "core/run/RunWords.h"
#include "platform/FileErrors.h"
#include "ui/AboutUnit.h"
#include "ui/Icons.h"
#include "ui/PreviewUnit.h"
#include "ui/ShownTexts.h"
#include "ui/WaitUnit.h"
#include "ui/qt/FormGeometry.h"
#include "ui/qt/MessageBox.h"
#include "ui/qt/SystemText.h"
#include "ui/vxUtilsShell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

#include <array>
#include <utility>
#include <vector>

namespace quillmark {

TMainForm* MainForm = nullptr;

namespace {

constexpr QSize kDesignSize(245, 128);
const QString kTitle = QStringLiteral("Quillmark");
// Why an author or a version holding "*/" is refused, in each mode that refuses it.
const QString kCarefulCommentEnd =
    QStringLiteral("The author and the version cannot hold */ in careful mode.");
const QString kPreciseCommentEnd =
    QStringLiteral("The author and the version cannot hold */ in careful or precise mode.");

// The button runs the action and shows its caption and hint; the hint is never displayed: the
// window has no tooltips, and its status line keeps the last run's summary.
void BindToAction(QAbstractButton& button, QAction& action, bool showCaption) {
    if (showCaption) {
        button.setText(action.text());
    }
    button.setStatusTip(action.statusTip());
    QObject::connect(&button, &QAbstractButton::clicked, &action, [&action] { action.trigger(); });
}

// The lines of what a run passed over, the first few of them, and how many more.
QString ListedText(const std::vector<std::string>& lines) {
    return PathText(FirstLines(lines));
}

// The items of the Options > Precise level menu, widest level first.
std::array<std::pair<QAction*, java::TAccessLevel>, 4> LevelItems(const TMainForm& form) {
    return {{{form.PublicLevelItem, java::TAccessLevel::Public},
             {form.ProtectedLevelItem, java::TAccessLevel::Protected},
             {form.PackageLevelItem, java::TAccessLevel::Package},
             {form.PrivateLevelItem, java::TAccessLevel::Private}}};
}

// The message of a failure, and on a line of its own the system's reason, where it gave one.
QString FailureMessage(const std::exception_ptr& failure) {
    QString text = SystemText(DescribeFailure(failure));
    if (const std::string reason = FailureReason(failure); !reason.empty()) {
        text += QStringLiteral("\n\n") + SystemText(reason);
    }
    return text;
}

// The message of the failure that ended the dialog's last run, with its reason, and on lines of
// their own how far the run had come when a worker ran.
QString FailureText(const TWaitForm& dialog) {
    QString text = FailureMessage(dialog.RunFailure());
    if (!dialog.Summary().text.empty()) {
        text += QStringLiteral("\n\n") + QString::number(dialog.RewrittenCount()) +
                QStringLiteral(" of ") + QString::number(dialog.ListedCount()) +
                QStringLiteral(" files were rewritten before it; the others are untouched");
    }
    return text;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setupUi(this);
    RootBrowseButton->setIcon(OpenFolderIcon());
    BindToAction(*MakeButton, *MakeAction, true);
    BindToAction(*PreviewButton, *PreviewAction, true);
    BindToAction(*RootBrowseButton, *RootBrowseAction, false);
    connect(ExitAction, &QAction::triggered, this, [this] { ExitActionExecute(ExitAction); });
    connect(AboutAction, &QAction::triggered, this, [this] { AboutActionExecute(AboutAction); });
    connect(MakeAction, &QAction::triggered, this, [this] { MakeActionExecute(MakeAction); });
    connect(PreviewAction, &QAction::triggered, this,
            [this] { PreviewActionExecute(PreviewAction); });
    connect(RootBrowseAction, &QAction::triggered, this,
            [this] { RootBrowseActionExecute(RootBrowseAction); });
    connect(PreciseModeItem, &QAction::toggled, this, [this] { ModeItemsChange(); });
    StatusLine = new TStatusLine(StatusBar);
    StatusBar->addWidget(StatusLine, 1);
    RootBrowseButton->setText(RootBrowseAction->text());
    ModeItemsChange();

    const QSize client = ScaledDesignSize(*ClientArea, kDesignSize);
    const QSize window(client.width(), client.height() + MainMenu->sizeHint().height() +
                                           StatusBar->sizeHint().height());
    setMinimumSize(window);
    resize(window);
    RootEdit->setFocus();
    FormCreate(this);
}

void TMainForm::FormCreate(QObject* /*Sender*/) {
    TypeBox->setCurrentIndex(0);
    RootEdit->setText(PathText(SpecialFolderPath(CSIDL_PERSONAL)));
}

void TMainForm::ExitActionExecute(QObject* /*Sender*/) {
    close();
}

void TMainForm::AboutActionExecute(QObject* /*Sender*/) {
    AboutBox->exec();
}

void TMainForm::MakeActionExecute(QObject* /*Sender*/) {
    const TRunSettings settings = RunSettings();
    if (!SettingsAllowRun(settings)) {
        return;
    }
    if (ShowMessageBox(this, QStringLiteral("All files will be replaced. Continue?"), kTitle,
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Yes) != QMessageBox::Yes) {
        return;
    }
    StatusLine->ShowText(QString(), QString());
    WaitDialog->RunBatch(settings);
    ShowOutcome();
    if (WaitDialog->RunFailure()) {
        ShowWarning(FailureText(*WaitDialog));
    }
    if (!WaitDialog->PassedOver().empty()) {
        ShowWarning(ListedText(WaitDialog->PassedOver()));
    }
}

void TMainForm::PreviewActionExecute(QObject* /*Sender*/) {
    const TRunSettings settings = RunSettings();
    if (!SettingsAllowRun(settings)) {
        return;
    }
    TPreview preview;
    const bool complete = WaitDialog->RunPreview(settings, preview);
    if (WaitDialog->RunFailure()) {
        ShowWarning(FailureMessage(WaitDialog->RunFailure()));
        return;
    }
    if (!complete) {
        return;
    }
    TPreviewForm form(preview, this);
    if (form.exec() == QDialog::Accepted) {
        MakeActionExecute(MakeAction);
    }
}

void TMainForm::RootBrowseActionExecute(QObject* /*Sender*/) {
    RootEdit->setText(
        PathText(SelectFolder(this, "Select files root folder", PathBytes(RootEdit->text()))));
}

TRunSettings TMainForm::RunSettings() const {
    TRunSettings settings;
    settings.root = PathBytes(RootEdit->text());
    settings.mask = ExtractMask(SystemBytes(TypeBox->currentText()));
    settings.author = SystemBytes(AuthorEdit->text());
    settings.version = SystemBytes(VersionEdit->text());
    settings.mode = PreciseModeItem->isChecked()   ? TCommentMode::Precise
                    : CarefulModeItem->isChecked() ? TCommentMode::Careful
                                                   : TCommentMode::Default;
    for (const auto& [item, level] : LevelItems(*this)) {
        if (item->isChecked()) {
            settings.level = level;
        }
    }
    settings.lineEnds = KeepLineEndsItem->isChecked() ? TLineEndMode::Keep : TLineEndMode::CrLf;
    // This is where a settings file of the root's tree would be read, over the menu's choices,
    // once the window takes one as the companion does; it reads none yet.
    return settings;
}

void TMainForm::TakeStartOptions(const TStartOptions& options) {
    TRunSettings settings = RunSettings();
    ApplyPassWords(options.pass, settings);
    QAction* const modeItem = settings.mode == TCommentMode::Precise   ? PreciseModeItem
                              : settings.mode == TCommentMode::Careful ? CarefulModeItem
                                                                       : DefaultPassItem;
    modeItem->setChecked(true);
    for (const auto& [item, level] : LevelItems(*this)) {
        item->setChecked(level == settings.level);
    }
    KeepLineEndsItem->setChecked(settings.lineEnds == TLineEndMode::Keep);
    if (options.author) {
        AuthorEdit->setText(SystemText(*options.author));
    }
    if (options.version) {
        VersionEdit->setText(SystemText(*options.version));
    }
    if (options.folder) {
        RootEdit->setText(PathText(*options.folder));
    }
}

bool TMainForm::SettingsAllowRun(const TRunSettings& settings) {
    const TSettingsCheck check = CheckRunSettings(settings);
    if (!check.rootFound) {
        ShowWarning(QStringLiteral("Cannot find folder ") + RootEdit->text());
        return false;
    }
    if (!check.textsFitMode) {
        ShowWarning(settings.mode == TCommentMode::Precise ? kPreciseCommentEnd
                                                           : kCarefulCommentEnd);
        return false;
    }
    return true;
}

void TMainForm::ModeItemsChange() {
    const bool precise = PreciseModeItem->isChecked();
    PreciseLevelMenu->menuAction()->setEnabled(precise);
    LevelGroup->setEnabled(precise);
}

void TMainForm::ShowWarning(const QString& text) {
    ShowMessageBox(this, text, kTitle, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

void TMainForm::ShowOutcome() {
    const QString text = SystemText(WaitDialog->Summary().text);
    StatusLine->ShowText(text, ListedText(WaitDialog->PassedOver()));
    if (!text.isEmpty()) {
        PrintShownText("status", text);
    }
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        MakeButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    if (!FPlaced) {
        CentreOnScreen(*this);
        FPlaced = true;
    }
    QMainWindow::showEvent(event);
}

} // namespace quillmark
