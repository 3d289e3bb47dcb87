#include "ui/AboutUnit.h"

#include "ui/Icons.h"
#include "ui/qt/FormGeometry.h"
#include "ui/qt/ShellOpen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace quillmark {

TAboutBox* AboutBox = nullptr;

namespace {

constexpr QSize kDesignSize(353, 169);
constexpr QSize kIconSize(32, 32);

// A left-button release over the label itself, as a click ends.
bool IsClick(const QObject* label, const QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const auto* widget = static_cast<const QWidget*>(label);
    return mouse->button() == Qt::LeftButton &&
           widget->rect().contains(mouse->position().toPoint());
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ProgramIcon->setPixmap(ApplicationIcon().pixmap(kIconSize, devicePixelRatio()));
    OkButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, OkButton));
    setFixedSize(ScaledDesignSize(*this, kDesignSize));
    HTMLLabel->installEventFilter(this);
    MailtoLabel->installEventFilter(this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    OkButton->setFocus();
}

void TAboutBox::HTMLLabelClick(QObject* Sender) {
    const auto* label = qobject_cast<const QLabel*>(Sender);
    if (label == nullptr) {
        return;
    }
    QString address = label->text();
    if (address.left(7).toUpper() != QLatin1String("HTTP://")) {
        address.prepend(QLatin1String("http://"));
    }
    OpenAddress(address);
}

void TAboutBox::MailtoLabelClick(QObject* /*Sender*/) {
    OpenAddress(QLatin1String("mailto:") + MailtoLabel->text());
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // Centred on the screen the first time; later showings keep the place where it was last.
    if (!FPlaced) {
        CentreOnScreen(*this);
        FPlaced = true;
    }
    QDialog::showEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (IsClick(watched, event)) {
        if (watched == HTMLLabel) {
            HTMLLabelClick(watched);
        } else if (watched == MailtoLabel) {
            MailtoLabelClick(watched);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillmark
