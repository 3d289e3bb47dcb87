// The main window, which collects the parameters of a run and starts it.
#pragma once

#include "core/run/RunSettings.h"
#include "ui/StartOptions.h"
#include "ui/StatusLine.h"
#include "ui_MainUnit.h"

#include <QMainWindow>

#include <string>
#include <string_view>

namespace quillmark {

class TMainForm : public QMainWindow, public Ui_TMainForm {
    Q_OBJECT

public:
    // Builds the window from its design and runs FormCreate.
    explicit TMainForm(QWidget* parent = nullptr);

    // Selects the first file type and fills the root folder with the user's documents folder.
    void FormCreate(QObject* Sender);
    // Sets the Options menu's items, the texts and the root folder that the start options name
    // (judged already by ReadStartOptions); the others keep their defaults.
    void TakeStartOptions(const TStartOptions& options);
    void ExitActionExecute(QObject* Sender);
    void AboutActionExecute(QObject* Sender);
    // Asks before every run; on Yes hands the parameters and the options to the progress
    // dialog, tells the user why when the run ended because a file failed, and then names the
    // files and folders the run passed over. The status bar then tells how the run ended
    // until the next one, with the files and folders the run passed over in its tooltip. A root
    // that names no folder, and in careful or precise mode an author or version holding "*/", get a
    // warning instead of the question, and nothing runs.
    void MakeActionExecute(QObject* Sender);
    // Passes the same checks as Make, then shows the diff the run would write, made on the
    // worker behind the progress dialog, and writes nothing; its Make button goes on as Make
    // does, question included. A file that cannot be read gets a warning instead; after Abort
    // nothing is shown.
    void PreviewActionExecute(QObject* Sender);
    void RootBrowseActionExecute(QObject* Sender);

    // The status bar's text: how the last run ended, with what it passed over in its tooltip.
    TStatusLine* StatusLine = nullptr;

protected:
    // Enter presses the default button, Make, from every field of the window.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The actions' and buttons' hints are not shown: the status bar keeps the run's summary.
    bool event(QEvent* event) override;

private:
    // The run's settings as the fields and the Options menu's items stand (one job).
    TRunSettings RunSettings() const;
    // The level can be chosen only while precise mode is.
    void ModeItemsChange();
    void ShowWarning(const QString& text);
    // Whether a run with the settings may start; warns why not.
    bool SettingsAllowRun(const TRunSettings& settings);
    // The status bar's account of the run the progress dialog last made.
    void ShowOutcome();

    bool FPlaced = false;
};

// The application's main window, created first at start-up.
extern TMainForm* MainForm;

} // namespace quillmark
