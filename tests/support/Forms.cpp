/*
 * Builds the fixtures for window tests. A test bed sets up the main-thread dispatcher once per
 * case, and a fresh folder and shown forms for each test. Helpers bring a window to the front and
 * press keys into its focus. A timer-driven answerer clicks message boxes, and a progress spy
 * takes the wait form's place while observing the real dialog.
 */
#include "support/Forms.h"

#include "support/TempDir.h"
#include "ui/ApplicationForms.h"
#include "ui/MainUnit.h"
#include "ui/WaitUnit.h"
#include "ui/qt/QtMainThreadDispatcher.h"

#include <QAbstractButton>
#include <QStandardPaths>
#include <QTest>

#include <chrono>

namespace quillmark::test {

TFormTestBed::TFormTestBed() = default;

TFormTestBed::~TFormTestBed() = default;

void TFormTestBed::StartCase() {
    QStandardPaths::setTestModeEnabled(true);
    dispatcher_ = std::make_unique<TQtMainThreadDispatcher>();
}

void TFormTestBed::StartTest() {
    dir_ = std::make_unique<TTempDir>();
    forms_ = std::make_unique<TShownForms>();
}

void TFormTestBed::EndTest() {
    // The forms go first, so they close while the test's folder still exists.
    forms_.reset();
    dir_.reset();
}

TShownForms::TShownForms() : forms_(std::make_unique<TApplicationForms>()) {
    // The window must be shown before it can become active.
    MainForm->show();
    Reactivate(*MainForm);
}

TShownForms::~TShownForms() = default;

bool Reactivate(QWidget& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms for up to about 30 seconds; qWait runs the event loop so the queued
    // activation can arrive.
    while (QApplication::activeWindow() != &window) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        window.activateWindow();
        QTest::qWait(10);
    }
    return true;
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window, key, modifiers);
}

TBoxAnswerer::TBoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

void TBoxAnswerer::Look() {
    // Runs every 5 ms; a modal that is not a message box, or not yet visible, is left for a later
    // tick.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    // Buttons that are not standard map to NoButton and add nothing to the set.
    QMessageBox::StandardButtons buttons;
    for (QAbstractButton* button : box->buttons()) {
        buttons |= box->standardButton(button);
    }
    const QMessageBox::StandardButton defaultButton =
        box->defaultButton() != nullptr ? box->standardButton(box->defaultButton())
                                        : QMessageBox::NoButton;
    shown_.push_back({box->windowTitle(), box->text(), box->icon(), buttons, defaultButton});
    // Falls back to the default button when the box lacks the requested answer.
    QAbstractButton* press = box->button(answer_);
    (press != nullptr ? press : box->defaultButton())->click();
}

TProgressSpy::TProgressSpy() {
    // Reports now reach the spy first, and the filter sees the dialog's show and hide events.
    SetWaitForm(this);
    WaitDialog->installEventFilter(this);
}

TProgressSpy::~TProgressSpy() {
    if (WaitDialog != nullptr) {
        WaitDialog->removeEventFilter(this);
    }
    // Makes the dialog itself the wait form again.
    SetWaitForm(WaitDialog);
}

void TProgressSpy::SetProgress(std::int32_t index, std::int32_t count) {
    WaitDialog->SetProgress(index, count);
    reports_.push_back(index);
    // The text is read after the dialog has applied the report.
    texts_.append(WaitDialog->WaitLabel->text());
    if (onReport) {
        onReport(index);
    }
}

bool TProgressSpy::eventFilter(QObject* watched, QEvent* event) {
    if (watched != WaitDialog) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        texts_.append(QStringLiteral("shown: ") + WaitDialog->WaitLabel->text());
        abortEnabledWhenShown_ = WaitDialog->AbortButton->isEnabled();
    } else if (event->type() == QEvent::Hide) {
        texts_.append(QStringLiteral("hidden: ") + WaitDialog->WaitLabel->text());
        frameWhenHidden_ = WaitDialog->frameGeometry();
    }
    // The event always goes on to the dialog.
    return QObject::eventFilter(watched, event);
}

} // namespace quillmark::test
