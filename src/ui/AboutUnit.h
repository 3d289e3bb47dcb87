// The About box: the product's icon, name and version, a copyright line, and two addresses
// that open in the user's browser and mail program when clicked.
#pragma once

#include "ui_AboutUnit.h"

#include <QDialog>

namespace quillmark {

class TAboutBox : public QDialog, public Ui_TAboutBox {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Opens the caption of the label clicked as a web address, with "http://" put in front
    // unless it starts with that already, in any letter case. Does nothing for a sender that
    // is not a label.
    void HTMLLabelClick(QObject* Sender);
    // Opens "mailto:" followed by the caption of MailtoLabel, whatever the sender.
    void MailtoLabelClick(QObject* Sender);

protected:
    // The box has no cancel button: Esc does not close it.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FPlaced = false;
};

// The application's About box, created at start-up.
extern TAboutBox* AboutBox;

} // namespace quillmark
