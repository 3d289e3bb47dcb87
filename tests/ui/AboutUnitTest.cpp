// The About box: what it shows, the addresses its labels open, and its keys.
#include "ui/AboutUnit.h"
#include "support/Forms.h"
#include "ui/MainUnit.h"
#include "ui/qt/ShellOpen.h"

#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace quillmark {

using test::Press;
using test::Reactivate;
using test::TShownForms;
using test::TWhenModalShows;

class AboutUnitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { forms_ = std::make_unique<TShownForms>(); }
    void cleanup() { forms_.reset(); }

    // The home page label opens its own caption as a web address: "http://" goes in front
    // unless the first seven characters read "http://" in some letter case.
    void homePageAddress_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("opened");
        QTest::newRow("the box's own") << "www.example.org/marrowby/"
                                       << "http://www.example.org/marrowby/";
        QTest::newRow("scheme in mixed case") << "HtTp://example.org"
                                              << "HtTp://example.org";
        QTest::newRow("scheme alone") << "http://"
                                      << "http://";
        QTest::newRow("other scheme") << "https://example.org"
                                      << "http://https://example.org";
        QTest::newRow("shorter than a scheme") << "http:/"
                                               << "http://http:/";
        QTest::newRow("empty") << ""
                               << "http://";
    }
    void homePageAddress() {
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        const TCapturedAddresses captured;
        AboutBox->HTMLLabel->setText(caption);
        AboutBox->HTMLLabelClick(AboutBox->HTMLLabel);
        AboutBox->HTMLLabelClick(AboutBox->OkButton); // not a label: nothing
        QCOMPARE(captured.Addresses(), QStringList{opened});
    }

    void mailAddressIsTakenAsShown() {
        const TCapturedAddresses captured;
        AboutBox->MailtoLabel->setText(" someone@example.org ");
        AboutBox->MailtoLabelClick(AboutBox->OkButton);
        QCOMPARE(captured.Addresses(), QStringList{"mailto: someone@example.org "});
    }

    // Shown from the main window: its texts and picture, and a click on each address.
    void shownFromTheMainWindow() {
        const TCapturedAddresses captured;
        bool checked = false;
        const TWhenModalShows<TAboutBox> look([&](TAboutBox& box) {
            QCOMPARE(box.windowTitle(), QString("About Marrowby"));
            const QStringList texts{box.ProductName->text(), box.Version->text(),
                                    box.WebLabel->text(), box.MailLabel->text()};
            QCOMPARE(texts, QStringList({"Marrowby", "Version 1.0", "Home Page ", "e-mail"}));
            QVERIFY(box.Copyright->text().startsWith(QString::fromUtf8("Copyright ©")));
            QVERIFY(!box.ProgramIcon->pixmap().isNull());
            QCOMPARE(box.HTMLLabel->toolTip(), QString("Click to view my home page"));
            QCOMPARE(box.MailtoLabel->toolTip(), QString("Click to send me e-mail"));
            QCOMPARE(box.HTMLLabel->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(box.MailtoLabel->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(Reactivate(box));
            QCOMPARE(QApplication::focusWidget(), box.OkButton);
            QTest::mouseClick(box.HTMLLabel, Qt::LeftButton);
            QTest::mouseClick(box.MailtoLabel, Qt::LeftButton);
            checked = true;
            box.accept();
        });
        MainForm->AboutAction->trigger();
        QVERIFY(checked);
        QCOMPARE(captured.Addresses(),
                 QStringList({"http://www.example.org/marrowby/", "mailto:marrowby@example.org"}));
    }

    // Esc leaves the box open, Enter closes it; it opens centred on the screen the first time
    // and where it was last afterwards.
    void keysAndPlace() {
        QPoint moved;
        const TWhenModalShows<TAboutBox> keys([&](TAboutBox& box) {
            const QPoint centre = box.screen()->availableGeometry().center();
            QVERIFY((box.frameGeometry().center() - centre).manhattanLength() <= 2);
            QVERIFY(Reactivate(box));
            Press(box, Qt::Key_Escape);
            QVERIFY(box.isVisible());
            box.move(box.pos() + QPoint(30, 20));
            moved = box.pos();
            Press(box, Qt::Key_Return);
            QVERIFY(!box.isVisible());
            QCOMPARE(box.result(), int(QDialog::Accepted));
        });
        MainForm->AboutAction->trigger();
        QVERIFY(keys.Fired() && !moved.isNull());
        QPoint again;
        const TWhenModalShows<TAboutBox> place([&](TAboutBox& box) {
            again = box.pos();
            box.accept();
        });
        MainForm->AboutAction->trigger();
        QVERIFY(place.Fired());
        QCOMPARE(again, moved);
    }

private:
    std::unique_ptr<TShownForms> forms_;
};

} // namespace quillmark

QTEST_MAIN(quillmark::AboutUnitTest)
#include "AboutUnitTest.moc"
