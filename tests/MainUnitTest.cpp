// The main window: its defaults, the roads to Make, whole runs from Make to the rewritten tree,
// the failure message, the folder picker, the anchors, and the mask of a file type.
#include "MainUnit.h"
#include "AboutUnit.h"
#include "WaitUnit.h"
#include "platform/PosixCalls.h"
#include "platform/QtMainThreadDispatcher.h"
#include "platform/SystemText.h"
#include "support/Forms.h"
#include "support/TempDir.h"

#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>

namespace quillmark {

using test::Fixture;
using test::Reactivate;
using test::ReadFile;
using test::TBoxAnswerer;
using test::TFormTestBed;
using test::TProgressSpy;
using test::TTempDir;
using test::TWhenModalShows;
using test::WriteFile;

namespace {

const std::string kClass = "class A {\nint x;\n}\n";

std::string Commented(const std::string& author, const std::string& version) {
    return "/**\r\n * \r\n * \r\n * @author " + author + "\r\n * @version " + version +
           "\r\n */\r\nclass A {\r\n\r\n    /**\r\n     * \r\n     */\r\nint x;\r\n}\r\n";
}

// The window's fields, to tell whether anything changed.
QStringList Fields() {
    QStringList fields{MainForm->RootEdit->text(), MainForm->TypeBox->currentText(),
                       MainForm->AuthorEdit->text(), MainForm->VersionEdit->text()};
    for (int i = 0; i < MainForm->TypeBox->count(); ++i) {
        fields.append(MainForm->TypeBox->itemText(i));
    }
    return fields;
}

// The rectangle of a control in the window's coordinates.
QRect Place(const QWidget* control) {
    return QRect(control->mapTo(MainForm, QPoint(0, 0)), control->size());
}

// Makes the opening of one file fail, as a file that cannot be read does.
class TFailingOpen : public TPosixCalls {
public:
    explicit TFailingOpen(std::string path) : path_(std::move(path)) {}
    int Openat(int folder, const char* path, int flags, mode_t mode) override {
        if (path == path_) {
            errno = EACCES;
            return -1;
        }
        return TPosixCalls::Openat(folder, path, flags, mode);
    }

private:
    std::string path_;
};

} // namespace

class MainUnitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { bed_.StartCase(); }
    void init() { bed_.StartTest(); }
    void cleanup() { bed_.EndTest(); }

    void defaultsAtFirstDisplay() {
        QCOMPARE(MainForm->windowTitle(), QString("Quillmark"));
        QCOMPARE(MainForm->RootEdit->text(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(MainForm->TypeBox->currentText(), QString("Java (*.java)"));
        QCOMPARE(MainForm->AuthorEdit->text(), QString("Vorlenko"));
        QCOMPARE(MainForm->VersionEdit->text(), QString("0.1.0"));
        QCOMPARE(Fields().mid(4), QStringList({"Java (*.java)", "All Files (*.*)"}));
        QCOMPARE(QApplication::focusWidget(), MainForm->RootEdit);
    }

    // Tab goes root folder, file type, Make, author, version; the labels' keys reach their
    // fields.
    void keyboardFocus() {
        const QList<QWidget*> tabOrder{MainForm->TypeBox, MainForm->MakeButton,
                                       MainForm->AuthorEdit, MainForm->VersionEdit,
                                       MainForm->RootEdit};
        for (QWidget* next : tabOrder) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        const struct {
            Qt::Key key;
            QWidget* field;
        } accelerators[] = {{Qt::Key_T, MainForm->TypeBox},
                            {Qt::Key_A, MainForm->AuthorEdit},
                            {Qt::Key_V, MainForm->VersionEdit},
                            {Qt::Key_R, MainForm->RootEdit}};
        for (const auto& accelerator : accelerators) {
            QTest::keyClick(QApplication::focusWidget(), accelerator.key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), accelerator.field);
        }
    }

    // Every road to Make asks the same question, once; No leaves everything as it was.
    void everyRoadToMakeAsksFirst_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("focus");
        QTest::newRow("F9") << "F9"
                            << "RootEdit";
        QTest::newRow("Enter in the root folder") << "Enter"
                                                  << "RootEdit";
        QTest::newRow("Enter in the file type") << "Enter"
                                                << "TypeBox";
        QTest::newRow("Enter in the version") << "Enter"
                                              << "VersionEdit";
        QTest::newRow("Enter on the Make button") << "Enter"
                                                  << "MakeButton";
        QTest::newRow("Alt+M") << "Alt+M"
                               << "AuthorEdit";
        QTest::newRow("Make button") << "click"
                                     << "RootEdit";
        QTest::newRow("File > Make") << "menu"
                                     << "RootEdit";
    }
    void everyRoadToMakeAsksFirst() {
        QFETCH(QString, road);
        QFETCH(QString, focus);
        WriteFile(bed_.Dir() / "A.java", kClass);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        MainForm->TypeBox->setEditText("Sources (*.java)");
        MainForm->findChild<QWidget*>(focus)->setFocus();
        const QStringList before = Fields();
        TProgressSpy spy;
        TBoxAnswerer answerer(QMessageBox::No);
        if (road == "F9") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        } else if (road == "Enter") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (road == "Alt+M") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        } else if (road == "click") {
            QTest::mouseClick(MainForm->MakeButton, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(MainForm->FileMenu->isVisible());
            QTest::keyClick(MainForm->FileMenu, Qt::Key_M);
        }
        QTRY_COMPARE(answerer.Shown().size(), std::size_t(1));
        QCoreApplication::processEvents();
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        const test::TShownBox& box = answerer.Shown().front();
        QCOMPARE(box.caption, QString("Quillmark"));
        QCOMPARE(box.text, QString("All files will be replaced. Continue?"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
        QCOMPARE(Fields(), before);
        QVERIFY(spy.Texts().isEmpty());
        QCOMPARE(ReadFile(bed_.Dir() / "A.java"), kClass);
    }

    // From Make to the rewritten tree, with the parameters as typed; texts become UTF-8 bytes.
    void aWholeRun_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("the sample class")
            << "src"
            << "Dev Team"
            << "1.2" << QByteArray::fromStdString(Fixture("Counter.java"))
            << QByteArray::fromStdString(Fixture("Counter.expected.java"));
        QTest::newRow("texts outside ASCII")
            << QString::fromUtf8("Qüellen") << QString::fromUtf8("Zoë Ünal")
            << QString::fromUtf8("2.0 β") << QByteArray::fromStdString(kClass)
            << QByteArray::fromStdString(Commented("Zo\xc3\xab \xc3\x9cnal", "2.0 \xce\xb2"));
    }
    void aWholeRun() {
        QFETCH(QString, folder);
        QFETCH(QString, author);
        QFETCH(QString, version);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        const std::string root = bed_.Dir() / PathBytes(folder);
        QVERIFY(::mkdir(root.c_str(), 0755) == 0);
        QVERIFY(::mkdir((root + "/demo").c_str(), 0755) == 0);
        WriteFile(root + "/demo/Counter.java", source.toStdString());
        WriteFile(root + "/notes.txt", kClass);
        MainForm->RootEdit->setText(PathText(root));
        MainForm->AuthorEdit->setText(author);
        MainForm->VersionEdit->setText(version);
        TProgressSpy spy;
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1)); // the question, and no message after
        QCOMPARE(spy.Texts(), QStringList({"shown: Making files list...", "Process 1 of 1",
                                           "hidden: Process 1 of 1"}));
        QCOMPARE(QByteArray::fromStdString(ReadFile(root + "/demo/Counter.java")), expected);
        QCOMPARE(ReadFile(root + "/notes.txt"), kClass);
        QVERIFY(MainForm->isEnabled());
    }

    // A run that a failing file ended says why; the runs after it, complete or aborted, say
    // nothing.
    void aFailedRunSaysWhy() {
        for (const char* name : {"A.java", "B.java", "C.java"}) {
            WriteFile(bed_.Dir() / name, kClass);
        }
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        TBoxAnswerer answerer(QMessageBox::Yes);
        {
            TFailingOpen failing(bed_.Dir() / "B.java");
            const TScopedPosixCalls calls(failing);
            QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        }
        QCOMPARE(answerer.Shown().size(), std::size_t(2));
        const test::TShownBox& failure = answerer.Shown().back();
        QCOMPARE(failure.caption, QString("Quillmark"));
        QCOMPARE(failure.text, PathText("Cannot open file " + bed_.Dir() / "B.java"));
        QCOMPARE(failure.icon, QMessageBox::Warning);
        QCOMPARE(failure.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(ReadFile(bed_.Dir() / "A.java"), Commented("Vorlenko", "0.1.0"));
        QCOMPARE(ReadFile(bed_.Dir() / "B.java"), kClass);
        QCOMPARE(ReadFile(bed_.Dir() / "C.java"), kClass);

        QVERIFY(Reactivate(*MainForm));
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(3));
        QCOMPARE(ReadFile(bed_.Dir() / "C.java"), Commented("Vorlenko", "0.1.0"));

        QVERIFY(Reactivate(*MainForm));
        TProgressSpy spy;
        spy.onReport = [](int) { WaitDialog->AbortButton->click(); };
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(spy.Reports(), std::vector<int>({1}));
        QCOMPARE(answerer.Shown().size(), std::size_t(4));
    }

    // The picker opens at the root folder under its title; its choice becomes the root folder,
    // and cancelling leaves even a missing folder as it was.
    void browseForTheRootFolder() {
        const std::string sub = bed_.Dir() / "sub";
        QVERIFY(::mkdir(sub.c_str(), 0755) == 0);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        {
            const TWhenModalShows<QFileDialog> choose([&](QFileDialog& dialog) {
                QCOMPARE(dialog.windowTitle(), QString("Select files root folder"));
                QCOMPARE(dialog.directory().absolutePath(), PathText(bed_.Dir().Path()));
                dialog.setDirectory(PathText(sub));
                static_cast<QDialog&>(dialog).accept();
            });
            QTest::mouseClick(MainForm->RootBrowseButton, Qt::LeftButton);
            QVERIFY(choose.Fired());
            QCOMPARE(MainForm->RootEdit->text(), PathText(sub));
        }
        MainForm->RootEdit->setText("/no/such/folder");
        const TWhenModalShows<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
        QTest::mouseClick(MainForm->RootBrowseButton, Qt::LeftButton);
        QVERIFY(cancel.Fired());
        QCOMPARE(MainForm->RootEdit->text(), QString("/no/such/folder"));
    }

    // Maximizing widens the fields; the browse button keeps to the right edge, Make to the
    // right and bottom edges, the labels stay where they were.
    void maximizingKeepsTheAnchors() {
        const QSize before = MainForm->size();
        const QRect browse = Place(MainForm->RootBrowseButton);
        const QRect make = Place(MainForm->MakeButton);
        const QRect label = Place(MainForm->VersionLabel);
        const QList<QWidget*> fields{MainForm->RootEdit, MainForm->TypeBox, MainForm->AuthorEdit,
                                     MainForm->VersionEdit};
        QList<QRect> fieldsBefore;
        for (QWidget* field : fields) {
            fieldsBefore.append(Place(field));
        }
        MainForm->showMaximized();
        QTRY_VERIFY(MainForm->width() > before.width() && MainForm->height() > before.height());
        const int wider = MainForm->width() - before.width();
        const int taller = MainForm->height() - before.height();
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(Place(fields[i]), fieldsBefore[i].adjusted(0, 0, wider, 0));
        }
        QCOMPARE(Place(MainForm->RootBrowseButton), browse.translated(wider, 0));
        QCOMPARE(Place(MainForm->MakeButton), make.translated(wider, taller));
        QCOMPARE(Place(MainForm->VersionLabel), label);
    }

    void aboutAndExit() {
        bool theAboutBox = false;
        const TWhenModalShows<TAboutBox> about([&](TAboutBox& box) {
            theAboutBox = &box == AboutBox;
            box.accept();
        });
        MainForm->AboutAction->trigger();
        QVERIFY(about.Fired() && theAboutBox);
        MainForm->ExitAction->trigger();
        QVERIFY(!MainForm->isVisible());
    }

    void extractMask_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("mask");
        QTest::newRow("first entry") << "Java (*.java)"
                                     << "*.java";
        QTest::newRow("second entry") << "All Files (*.*)"
                                      << "*.*";
        QTest::newRow("no parenthesis") << "*.java"
                                        << "*.java";
        QTest::newRow("no closing one") << "Java (*.java"
                                        << "*.java";
        QTest::newRow("no opening one") << "*.java) Java"
                                        << "*.java";
        QTest::newRow("two pairs") << "a (b) c (d)"
                                   << "b";
        QTest::newRow("closing one first") << "a ) b ( c ) d"
                                           << " c ";
        QTest::newRow("blanks kept") << "Java ( *.java )"
                                     << " *.java ";
        QTest::newRow("empty pair") << "Java ()"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extractMask() {
        QFETCH(QString, fileType);
        QFETCH(QString, mask);
        QCOMPARE(QString::fromStdString(ExtractMask(fileType.toStdString())), mask);
    }

private:
    TFormTestBed bed_;
};

} // namespace quillmark

QTEST_MAIN(quillmark::MainUnitTest)
#include "MainUnitTest.moc"
