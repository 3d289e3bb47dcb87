// The program: opens the main window with its defaults, or with the options and on the folder
// its command line names, and runs until it is closed.
#include "platform/SaveGuard.h"
#include "platform/StandardDescriptors.h"
#include "ui/ApplicationForms.h"
#include "ui/Icons.h"
#include "ui/MainUnit.h"
#include "ui/StartOptions.h"
#include "ui/qt/QtMainThreadDispatcher.h"
#include "ui/qt/QuitSignals.h"

#include <QApplication>
#include <QString>

#include <optional>
#include <string>

int main(int argc, char* argv[]) {
    // Before anything opens a file: no file may take the number of a closed standard stream.
    quillmark::OpenClosedStandardDescriptors();
    quillmark::IgnoreFileSizeSignal();
    if (const std::optional<int> exitCode = quillmark::HandleStartOptions(argc, argv)) {
        return *exitCode;
    }
    std::optional<QApplication> application;
    {
        const quillmark::TDisplayOpening opening;
        application.emplace(argc, argv);
    }
    QApplication::setApplicationName(QString::fromLatin1(quillmark::kApplicationName));
    QApplication::setApplicationVersion(QString::fromLatin1(quillmark::kApplicationVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
    QApplication::setWindowIcon(quillmark::ApplicationIcon());

    // The toolkit has taken its own options out of the arguments: what is left is the window's.
    quillmark::TStartOptions options;
    if (const std::string refusal = quillmark::ReadStartOptions(argc, argv, true, options);
        !refusal.empty()) {
        return quillmark::RefuseStartOptions(refusal);
    }

    const quillmark::TQtMainThreadDispatcher dispatcher;
    const quillmark::TQuitSignals quitSignals;
    const quillmark::TApplicationForms forms;
    quillmark::MainForm->TakeStartOptions(options);
    quillmark::MainForm->show();
    return QApplication::exec();
}
