// Helpers for tests of the windows: the application's forms as start-up makes them, answers to
// the modal boxes that a key press or a click opens (from a timer, since the press itself
// does not return before the box has closed), and a look at every progress report of a run.
#pragma once

#include "core/run/FileTypeMask.h"
#include "core/run/LoadThread.h"
#include "core/run/ProgressView.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace quillmark {
class TApplicationForms;
class TQtMainThreadDispatcher;
} // namespace quillmark

namespace quillmark::test {
class TTempDir;
} // namespace quillmark::test

namespace quillmark::test {

// The three forms, created as at start-up, with the main window shown and active.
class TShownForms {
public:
    TShownForms();
    ~TShownForms();
    TShownForms(const TShownForms&) = delete;
    TShownForms& operator=(const TShownForms&) = delete;

private:
    std::unique_ptr<TApplicationForms> forms_;
};

// What every window test stands on: for the whole test case, the main thread's call channel
// served by Qt's loop (and the standard folders in test mode); for each test, a fresh folder
// and the three forms as start-up makes them. Call the three from initTestCase, init and
// cleanup.
class TFormTestBed {
public:
    TFormTestBed();
    ~TFormTestBed();
    TFormTestBed(const TFormTestBed&) = delete;
    TFormTestBed& operator=(const TFormTestBed&) = delete;

    void StartCase();
    void StartTest();
    void EndTest();

    // The test's own folder.
    const TTempDir& Dir() const { return *dir_; }

private:
    std::unique_ptr<TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<TTempDir> dir_;
    std::unique_ptr<TShownForms> forms_;
};

// Makes window the active window, as the application sees it, and waits for that: a modal box
// that closed leaves no window active under the offscreen platform, and there activation is a
// queued event that a window shown or closed just before may still take. So it keeps asking.
// False when window is still not active after a long while.
bool Reactivate(QWidget& window);

// Presses a key where the user's typing goes once window is active: its focused control, or
// the window itself. Sent there directly, so that a window manager slow to move the focus on a
// busy machine cannot send the key to the window behind.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// What a message box showed.
struct TShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// While it exists, answers every message box that shows: with answer where the box has that
// button, with its default button otherwise. Records each box.
class TBoxAnswerer {
public:
    explicit TBoxAnswerer(QMessageBox::StandardButton answer);
    const std::vector<TShownBox>& Shown() const { return shown_; }

private:
    void Look();

    QMessageBox::StandardButton answer_;
    std::vector<TShownBox> shown_;
    QTimer timer_;
};

// While it exists, calls handle with the first modal window of kind T that shows. For windows
// that stay up until answered: a window that comes and goes between two looks is missed.
template <typename T> class TWhenModalShows {
public:
    explicit TWhenModalShows(std::function<void(T&)> handle) : handle_(std::move(handle)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    bool Fired() const { return fired_; }

private:
    void Look() {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        timer_.stop();
        fired_ = true;
        const QPointer<T> window(modal);
        handle_(*modal);
        // A check that failed inside handle may have left the window up, and its modal loop
        // would never end: close it, so that the test fails instead of hanging.
        if (QTest::currentTestFailed() && window != nullptr && window->isVisible()) {
            window->close();
        }
    }

    std::function<void(T&)> handle_;
    bool fired_ = false;
    QTimer timer_;
};

// Stands between the worker and the progress dialog for one test: passes each report on to
// the dialog, then records the dialog's text and runs onReport. Also records the dialog's
// text each time it is shown and hidden, so that Texts() tells the whole story of a run.
class TProgressSpy : public QObject, public TProgressView {
public:
    TProgressSpy();
    ~TProgressSpy() override;

    void SetProgress(std::int32_t index, std::int32_t count) override;

    // "shown: <text>", then the text after each report, then "hidden: <text>".
    const QStringList& Texts() const { return texts_; }
    // The indexes reported, in order.
    const std::vector<int>& Reports() const { return reports_; }
    // Whether Abort was enabled when the dialog was last shown.
    bool AbortEnabledWhenShown() const { return abortEnabledWhenShown_; }
    // Where the dialog stood when it was last hidden.
    QRect FrameWhenHidden() const { return frameWhenHidden_; }

    std::function<void(int index)> onReport;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList texts_;
    std::vector<int> reports_;
    bool abortEnabledWhenShown_ = false;
    QRect frameWhenHidden_;
};

} // namespace quillmark::test
