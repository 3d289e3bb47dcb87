// The main window: its defaults, the roads to Make, the checks before the question, whole runs
// from Make to the rewritten tree (with each option too, precise mode at each level), the status
// bar's summary, the preview (behind the progress dialog, and what it passes over), the failure
// message, the files precise mode could not read, the
// folder picker, the anchors, and the mask of a file type.
#include "ui/MainUnit.h"
#include "platform/posix/PosixCalls.h"
#include "support/Forms.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WindowPass.h"
#include "ui/AboutUnit.h"
#include "ui/PreviewUnit.h"
#include "ui/WaitUnit.h"
#include "ui/qt/QtMainThreadDispatcher.h"
#include "ui/qt/SystemText.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string_view>
#include <vector>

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
// A class that precise mode documents at every level.
const std::string kPublicClass = "public class A {\npublic int x;\n}\n";
// Not Java: reading stops at line 2.
const std::string kBroken = "class B {\n    void f( {\n}\n";

QByteArray CrLf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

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

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        texts.append(action->text());
    }
    return texts;
}

// Chooses from the Options menu as the user does: Alt+O, then the item's key; when levelKey is
// given, key opens the level submenu and levelKey chooses there. Check
// QTest::currentTestFailed() after.
void ChooseOption(Qt::Key key, Qt::Key levelKey = Qt::Key_unknown) {
    QTest::keyClick(MainForm->RootEdit, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(MainForm->OptionsMenu->isVisible());
    QTest::keyClick(MainForm->OptionsMenu, key);
    if (levelKey != Qt::Key_unknown) {
        QTRY_VERIFY(MainForm->PreciseLevelMenu->isVisible());
        QTest::keyClick(MainForm->PreciseLevelMenu, levelKey);
    }
    QTRY_VERIFY(!MainForm->OptionsMenu->isVisible());
    QVERIFY(Reactivate(*MainForm));
}

// Chooses the pass and the line ends of earlier starts: the default pass, every line ending in
// CR LF (what the companion's WindowPass options write).
void UseClassicPass() {
    MainForm->DefaultPassItem->setChecked(true);
    MainForm->KeepLineEndsItem->setChecked(false);
}

// Opens the preview with Ctrl+P, hands it to look and closes it. Check
// QTest::currentTestFailed() after.
void LookAtThePreview(const std::function<void(TPreviewForm&)>& look) {
    const TWhenModalShows<TPreviewForm> shows([&](TPreviewForm& form) {
        look(form);
        form.CloseButton->click();
    });
    QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(shows.Fired());
    QVERIFY(Reactivate(*MainForm));
}

// How the view shows each of its lines: '+' in green, '-' in red, ' ' plain.
QString LineColours(const QPlainTextEdit& view) {
    QString colours;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        const QColor colour =
            formats.isEmpty() ? QColor() : formats.front().format.foreground().color();
        colours += colour == QColor(Qt::darkGreen) ? '+' : colour == QColor(Qt::red) ? '-' : ' ';
    }
    return colours;
}

// The rectangle of a control in the window's coordinates.
QRect Place(const QWidget* control) {
    return QRect(control->mapTo(MainForm, QPoint(0, 0)), control->size());
}

// The failure box's text: the failure's message, the system's reason for it (the tests' failing
// open is refused access), then how many of the listed files were rewritten before it.
QString FailureBox(const std::string& message, int rewritten, int listed) {
    return PathText(message) + "\n\nPermission denied" +
           QString::asprintf(
               "\n\n%d of %d files were rewritten before it; the others are untouched", rewritten,
               listed);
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
        QCOMPARE(Texts(MainForm->MainMenu->actions()), QStringList({"&File", "&Options", "&?"}));
        QCOMPARE(Texts(MainForm->OptionsMenu->actions()),
                 QStringList({"&Default pass", "&Careful mode", "&Precise mode", "Precise &level",
                              "", "&Keep line ends"}));
        QCOMPARE(Texts(MainForm->PreciseLevelMenu->actions()),
                 QStringList({"P&ublic", "P&rotected", "P&ackage", "Pr&ivate"}));
        QVERIFY(MainForm->PreciseLevelMenu->menuAction()->isEnabled());
        const QList<QAction*> checked{MainForm->PreciseModeItem, MainForm->ProtectedLevelItem};
        for (QActionGroup* group : {MainForm->ModeGroup, MainForm->LevelGroup}) {
            QVERIFY(group->isExclusive());
            QVERIFY(checked.contains(group->checkedAction()));
        }
        QVERIFY(MainForm->KeepLineEndsItem->isCheckable());
        QVERIFY(MainForm->KeepLineEndsItem->isChecked());
    }

    // The level can be chosen while precise mode is, and only then; one mode is chosen at a time.
    void theLevelFollowsTheMode() {
        const struct {
            Qt::Key key;
            QAction* mode;
        } choices[] = {{Qt::Key_P, MainForm->PreciseModeItem},
                       {Qt::Key_C, MainForm->CarefulModeItem},
                       {Qt::Key_P, MainForm->PreciseModeItem},
                       {Qt::Key_D, MainForm->DefaultPassItem}};
        for (const auto& choice : choices) {
            ChooseOption(choice.key);
            QVERIFY(!QTest::currentTestFailed());
            QCOMPARE(MainForm->ModeGroup->checkedAction(), choice.mode);
            const bool precise = choice.mode == MainForm->PreciseModeItem;
            QCOMPARE(MainForm->PreciseLevelMenu->menuAction()->isEnabled(), precise);
            QCOMPARE(MainForm->PublicLevelItem->isEnabled(), precise);
        }
    }

    // Tab goes root folder, Browse, file type, Make, author, version, then Preview; the labels'
    // keys reach their fields.
    void keyboardFocus() {
        const QList<QWidget*> tabOrder{MainForm->RootBrowseButton, MainForm->TypeBox,
                                       MainForm->MakeButton,       MainForm->AuthorEdit,
                                       MainForm->VersionEdit,      MainForm->PreviewButton,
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

    // From Make to the rewritten tree with the pass and line ends of earlier starts, one choice
    // away, and the parameters as typed; texts become UTF-8 bytes. The companion with the same
    // pass writes the same bytes.
    void aWholeRun_data() {
        QTest::addColumn<QByteArray>("folder"); // its name's bytes
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("the sample class")
            << QByteArray("src") << "Dev Team"
            << "1.2" << QByteArray::fromStdString(Fixture("Counter.java"))
            << QByteArray::fromStdString(Fixture("Counter.expected.java"));
        QTest::newRow("texts outside ASCII")
            << QByteArray("Q\xc3\xbc"
                          "ellen")
            << QString::fromUtf8("Zoë Ünal") << QString::fromUtf8("2.0 β")
            << QByteArray::fromStdString(kClass)
            << QByteArray::fromStdString(Commented("Zo\xc3\xab \xc3\x9cnal", "2.0 \xce\xb2"));
        // A name in another encoding than the system's: its bytes reach the run unchanged.
        QTest::newRow("a folder name that is no UTF-8")
            << QByteArray("Qu\xe9llen \xff\xc3") << QString("Dev Team") << QString("1.2")
            << QByteArray::fromStdString(kClass)
            << QByteArray::fromStdString(Commented("Dev Team", "1.2"));
    }
    void aWholeRun() {
        QFETCH(QByteArray, folder);
        QFETCH(QString, author);
        QFETCH(QString, version);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        const std::string root = bed_.Dir() / folder.toStdString();
        QVERIFY(::mkdir(root.c_str(), 0755) == 0);
        QVERIFY(::mkdir((root + "/demo").c_str(), 0755) == 0);
        WriteFile(root + "/demo/Counter.java", source.toStdString());
        WriteFile(root + "/notes.txt", kClass);
        MainForm->RootEdit->setText(PathText(root));
        MainForm->AuthorEdit->setText(author);
        MainForm->VersionEdit->setText(version);
        UseClassicPass();
        TProgressSpy spy;
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1)); // the question, and no message after
        QCOMPARE(spy.Texts(), QStringList({"shown: Making files list...", "Process 1 of 1",
                                           "hidden: Process 1 of 1"}));
        QCOMPARE(QByteArray::fromStdString(ReadFile(root + "/demo/Counter.java")), expected);
        QCOMPARE(ReadFile(root + "/notes.txt"), kClass);
        QVERIFY(MainForm->isEnabled());
        const std::string copy = bed_.Dir() / "companion";
        QVERIFY(::mkdir(copy.c_str(), 0755) == 0);
        WriteFile(copy + "/Counter.java", source.toStdString());
        const test::TProcessResult batch = test::RunProgram(
            QUILLMARK_BATCH,
            test::WindowPass({"--yes", "--quiet", "--author", author.toUtf8().toStdString(),
                              "--doc-version", version.toUtf8().toStdString(), copy}));
        QCOMPARE(batch.exitCode, 0);
        QCOMPARE(QByteArray::fromStdString(ReadFile(copy + "/Counter.java")), expected);
    }

    // The default pass and careful mode, and CR LF line ends (Keep line ends turned off), each
    // chosen from the Options menu, change what a run writes.
    void optionsChangeTheRun_data() {
        QTest::addColumn<bool>("careful");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray classComment =
            "/**\n * \n * \n * @author Vorlenko\n * @version 0.1.0\n */\n";
        const QByteArray fieldComment = "\n    /**\n     * \n     */\n";
        const QByteArray source = "class A {\n    /** X. */\n    int x;\n}\n";
        QTest::newRow("default pass, CR LF")
            << false << true
            << CrLf(classComment + "class A {\n" + fieldComment + "    /** X. */\n    int x;\n}\n");
        QTest::newRow("careful mode, CR LF") << true << true << CrLf(classComment + source);
        QTest::newRow("default pass")
            << false << false
            << classComment + "class A {\n" + fieldComment + "    /** X. */\n    int x;\n}\n";
        QTest::newRow("careful mode") << true << false << classComment + source;
    }
    void optionsChangeTheRun() {
        QFETCH(bool, careful);
        QFETCH(bool, crlf);
        QFETCH(QByteArray, expected);
        WriteFile(bed_.Dir() / "A.java", "class A {\n    /** X. */\n    int x;\n}\n");
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        ChooseOption(careful ? Qt::Key_C : Qt::Key_D);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY((careful ? MainForm->CarefulModeItem : MainForm->DefaultPassItem)->isChecked());
        if (crlf) {
            ChooseOption(Qt::Key_K);
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY(!MainForm->KeepLineEndsItem->isChecked());
        }
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(ReadFile(bed_.Dir() / "A.java")), expected);
    }

    // Precise mode, chosen from the menu, writes each undocumented declaration's skeleton down to
    // the chosen level: here each level takes one more member than the one above it.
    void preciseModeAtEachLevel_data() {
        QTest::addColumn<int>("levelKey");
        QTest::addColumn<int>("documented");
        QTest::newRow("public") << int(Qt::Key_U) << 1;
        QTest::newRow("protected, the level at start") << int(Qt::Key_unknown) << 2;
        QTest::newRow("package") << int(Qt::Key_A) << 3;
        QTest::newRow("private") << int(Qt::Key_I) << 4;
    }
    void preciseModeAtEachLevel() {
        QFETCH(int, levelKey);
        QFETCH(int, documented);
        const QByteArray members[] = {
            "    public int count(int n) throws java.io.IOException {\n        return n;\n    }\n",
            "    protected void reset() {\n    }\n", "    int size;\n", "    private int x;\n"};
        const QByteArray bare = "    /**\n     *\n     */\n";
        const QByteArray comments[] = {"    /**\n     *\n     * @param n\n     * @return\n"
                                       "     * @throws java.io.IOException\n     */\n",
                                       bare, bare, bare};
        const auto text = [&](const QByteArray& head, int commented) {
            QByteArray text = head + "public class A {\n";
            for (int i = 0; i < 4; ++i) {
                text += (i > 0 ? "\n" : "") + (i < commented ? comments[i] : "") + members[i];
            }
            return text + "}\n";
        };
        WriteFile(bed_.Dir() / "A.java", text("", 0).toStdString());
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        ChooseOption(Qt::Key_P);
        if (levelKey != Qt::Key_unknown) {
            ChooseOption(Qt::Key_L, Qt::Key(levelKey));
        }
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(MainForm->PreciseModeItem->isChecked());
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        const QByteArray classComment = "/**\n *\n * @author Vorlenko\n * @version 0.1.0\n */\n";
        QCOMPARE(QByteArray::fromStdString(ReadFile(bed_.Dir() / "A.java")),
                 text(classComment, documented));
    }

    // In precise mode the window passes over the files that declare themselves generated, and
    // counts them.
    void preciseModePassesOverGeneratedFiles() {
        const std::string generated = "// DO NOT EDIT\npublic class G {}\n";
        WriteFile(bed_.Dir() / "A.java", "public class A {}\n");
        WriteFile(bed_.Dir() / "G.java", generated);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        ChooseOption(Qt::Key_P);
        QVERIFY(!QTest::currentTestFailed());
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(MainForm->StatusLine->WholeText(),
                 QString("1 file rewritten; 1 comment added; 1 generated file passed over"));
        QCOMPARE(QByteArray::fromStdString(ReadFile(bed_.Dir() / "G.java")),
                 QByteArray::fromStdString(generated));
    }

    // What Make does before it asks: a root that names no folder, and in careful or precise mode
    // an author or version that would end the class comment, get a warning and nothing runs;
    // everything else gets the question ("@dir" is the test's folder, "@root" the root as typed;
    // mode names the mode's item).
    void checksBeforeTheQuestion_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("runs");
        const QString noFolder = "Cannot find folder @root";
        const QString question = "All files will be replaced. Continue?";
        const QString commentEnd = "The author and the version cannot hold */ in careful mode.";
        const QString preciseCommentEnd =
            "The author and the version cannot hold */ in careful or precise mode.";
        QTest::newRow("a missing root") << "@dir/missing"
                                        << "DefaultPassItem"
                                        << "A"
                                        << "1" << noFolder << false;
        QTest::newRow("a relative root") << "."
                                         << "DefaultPassItem"
                                         << "A"
                                         << "1" << noFolder << false;
        QTest::newRow("an empty root") << ""
                                       << "DefaultPassItem"
                                       << "A"
                                       << "1" << noFolder << false;
        QTest::newRow("a file as root") << "@dir/A.java"
                                        << "DefaultPassItem"
                                        << "A"
                                        << "1" << noFolder << false;
        QTest::newRow("a missing root in careful mode") << "@dir/missing"
                                                        << "CarefulModeItem"
                                                        << "*/"
                                                        << "1" << noFolder << false;
        QTest::newRow("careful mode, */ in the author") << "@dir"
                                                        << "CarefulModeItem"
                                                        << "Ann */ x"
                                                        << "1" << commentEnd << false;
        QTest::newRow("careful mode, */ in the version") << "@dir"
                                                         << "CarefulModeItem"
                                                         << "A"
                                                         << "1*/" << commentEnd << false;
        QTest::newRow("careful mode, * and / apart") << "@dir"
                                                     << "CarefulModeItem"
                                                     << "* /"
                                                     << "/*" << question << true;
        QTest::newRow("precise mode, */ in the author") << "@dir"
                                                        << "PreciseModeItem"
                                                        << "*/"
                                                        << "1" << preciseCommentEnd << false;
        QTest::newRow("precise mode, */ in the version") << "@dir"
                                                         << "PreciseModeItem"
                                                         << "A"
                                                         << "1*/" << preciseCommentEnd << false;
        QTest::newRow("precise mode, * and / apart") << "@dir"
                                                     << "PreciseModeItem"
                                                     << "* /"
                                                     << "/*" << question << true;
        QTest::newRow("*/ without careful mode") << "@dir"
                                                 << "DefaultPassItem"
                                                 << "*/"
                                                 << "*/" << question << true;
        QTest::newRow("a folder without matching files") << "@dir/empty"
                                                         << "DefaultPassItem"
                                                         << "A"
                                                         << "1" << question << true;
    }
    void checksBeforeTheQuestion() {
        QFETCH(QString, root);
        QFETCH(QString, mode);
        QFETCH(QString, author);
        QFETCH(QString, version);
        QFETCH(QString, box);
        QFETCH(bool, runs);
        WriteFile(bed_.Dir() / "A.java", kPublicClass);
        QVERIFY(::mkdir((bed_.Dir() / "empty").c_str(), 0755) == 0);
        root.replace("@dir", PathText(bed_.Dir().Path()));
        MainForm->RootEdit->setText(root);
        MainForm->AuthorEdit->setText(author);
        MainForm->VersionEdit->setText(version);
        MainForm->findChild<QAction*>(mode)->setChecked(true);
        TProgressSpy spy;
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        const test::TShownBox& shown = answerer.Shown().front();
        QCOMPARE(shown.text, QString(box).replace("@root", root));
        QCOMPARE(shown.caption, QString("Quillmark"));
        QCOMPARE(shown.icon, QMessageBox::Warning);
        if (box != "All files will be replaced. Continue?") {
            QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QCOMPARE(!spy.Texts().isEmpty(), runs);
        const bool rewritten = ReadFile(bed_.Dir() / "A.java") != kPublicClass;
        QCOMPARE(rewritten, runs && root == PathText(bed_.Dir().Path()));
    }

    // Once the progress dialog has closed, the status bar tells how the run ended, with the
    // files precise mode could not read in its tooltip; a new run clears both first, and the
    // controls' hints never replace them.
    void theStatusBarTellsTheOutcome_data() {
        QTest::addColumn<QStringList>("files"); // "!" before a name: not Java
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("abortAt");     // 0: no abort
        QTest::addColumn<QString>("failing"); // the file that cannot be opened, if any
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("unreadableTip");
        const QStringList three{"A.java", "B.java", "C.java"};
        QTest::newRow("done") << three << "DefaultPassItem" << 0 << ""
                              << "3 files rewritten" << false;
        QTest::newRow("stopped by Abort") << three << "DefaultPassItem" << 2 << ""
                                          << "Stopped: 2 of 3 files rewritten" << false;
        QTest::newRow("empty") << QStringList() << "DefaultPassItem" << 0 << ""
                               << "No files to process" << false;
        QTest::newRow("failed") << three << "DefaultPassItem" << 0 << "B.java"
                                << "1 file rewritten; 2 files left untouched" << false;
        QTest::newRow("careful") << QStringList{"A.java"} << "CarefulModeItem" << 0 << ""
                                 << "1 file rewritten; 0 comments left out (0 inside comments "
                                    "or strings, 0 already documented)"
                                 << false;
        QTest::newRow("not all read as Java")
            << QStringList{"A.java", "!B.java"} << "PreciseModeItem" << 0
            << ""
            // The class and its member are package-private, below the level at start: the file
            // keeps its bytes and is not counted as rewritten.
            << "0 files rewritten; 0 comments added; 1 file not read as Java" << true;
    }
    void theStatusBarTellsTheOutcome() {
        QFETCH(QStringList, files);
        QFETCH(QString, mode);
        QFETCH(int, abortAt);
        QFETCH(QString, failing);
        QFETCH(QString, status);
        QFETCH(bool, unreadableTip);
        for (const QString& file : files) {
            const bool broken = file.startsWith('!');
            WriteFile(bed_.Dir() / file.mid(broken ? 1 : 0).toStdString(),
                      broken ? kBroken : kClass);
        }
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        MainForm->findChild<QAction*>(mode)->setChecked(true);
        TStatusLine* line = MainForm->StatusLine;
        line->ShowText("an earlier run", "an earlier tip");
        TProgressSpy spy;
        spy.onReport = [&](int index) {
            QCOMPARE(line->WholeText(), QString());
            QCOMPARE(line->toolTip(), QString());
            if (index == abortAt) {
                WaitDialog->AbortButton->click();
            }
        };
        TBoxAnswerer answerer(QMessageBox::Yes);
        {
            TFailingOpen failingOpen(failing.isEmpty() ? std::string()
                                                       : bed_.Dir() / failing.toStdString());
            const TScopedPosixCalls calls(failingOpen);
            QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        }
        QCOMPARE(line->WholeText(), status);
        // The file is named relative to the root, as the preview's diff names it.
        const QString tip = unreadableTip ? "Cannot read B.java as Java: line 2" : QString();
        QVERIFY2(line->toolTip().endsWith(tip), qPrintable(line->toolTip()));
        QStatusTipEvent hint(MainForm->MakeButton->statusTip());
        QApplication::sendEvent(MainForm->MakeButton, &hint);
        QCOMPARE(line->WholeText(), status);
        QVERIFY(line->isVisible());
    }

    // The preview holds, byte for byte, the diff the companion prints for the same tree and
    // options, shows its lines, counts its files and changed lines, and writes nothing.
    void thePreviewShowsTheDiff_data() {
        QTest::addColumn<QStringList>(
            "options"); // the companion's, whose defaults are the window's
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("count");
        const QStringList classic{"--mode", "classic", "--line-ends", "crlf"};
        QTest::newRow("the window's defaults")
            << QStringList() << QString::fromStdString(kPublicClass) << "2 files, 16 changed lines";
        QTest::newRow("default pass, CR LF")
            << classic << QString::fromStdString(kClass) << "2 files, 32 changed lines";
        QTest::newRow("careful mode")
            << QStringList{"--careful"} << "class A {\n    /** X. */\n    int x;\n}\n"
            << "2 files, 12 changed lines";
        QTest::newRow("precise mode, public level, CR LF")
            << QStringList{"--level", "public", "--line-ends", "crlf"}
            << "public class A {\n    public int f(int n) { return n; }\n}\n"
            << "2 files, 32 changed lines";
        QTest::newRow("nothing to change") << QStringList() << "// no declaration\n"
                                           << "No changes";
        // Only a file's first two lines are its headers.
        QTest::newRow("changed lines that look like headers") << classic << "++ b\n-- a\n"
                                                              << "2 files, 8 changed lines";
    }
    void thePreviewShowsTheDiff() {
        QFETCH(QStringList, options);
        QFETCH(QString, source);
        QFETCH(QString, count);
        QVERIFY(::mkdir((bed_.Dir() / "sub").c_str(), 0755) == 0);
        const std::vector<std::string> files{bed_.Dir() / "A.java", bed_.Dir() / "sub/B.java"};
        for (const std::string& file : files) {
            WriteFile(file, source.toStdString());
        }
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        // Each option's value (or the option alone) and the item that chooses the same.
        const std::pair<QString, QAction*> items[] = {{"classic", MainForm->DefaultPassItem},
                                                      {"--careful", MainForm->CarefulModeItem},
                                                      {"public", MainForm->PublicLevelItem}};
        std::vector<std::string> arguments{"--diff", "--author", "Vorlenko"};
        for (const QString& option : options) {
            arguments.push_back(option.toStdString());
            for (const auto& [name, item] : items) {
                if (name == option) {
                    item->setChecked(true);
                }
            }
        }
        MainForm->KeepLineEndsItem->setChecked(!options.contains("crlf"));
        arguments.push_back(bed_.Dir().Path());
        QByteArray diff;
        QByteArray shown;
        QString shownCount;
        QString colours;
        const TWhenModalShows<TPreviewForm> look([&](TPreviewForm& form) {
            diff = QByteArray::fromStdString(form.Diff());
            shown = form.DiffView->toPlainText().toUtf8();
            colours = LineColours(*form.DiffView);
            shownCount = form.CountLabel->text();
            QVERIFY(form.DiffView->isReadOnly());
            QVERIFY(!form.ShownPartLabel->isVisibleTo(&form));
            form.CloseButton->click();
        });
        QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(look.Fired());
        const test::TProcessResult batch = test::RunProgram(QUILLMARK_BATCH, arguments);
        QCOMPARE(batch.exitCode, 0);
        QCOMPARE(diff, QByteArray::fromStdString(batch.out));
        // The view's lines are the diff's, each shown without its CR.
        QCOMPARE(shown, QByteArray::fromStdString(batch.out).replace("\r\n", "\n"));
        QCOMPARE(shownCount, count);
        // Added lines green, removed ones red, the files' headers plain.
        const QStringList headers{"--- a/A.java", "+++ b/A.java", "--- a/sub/B.java",
                                  "+++ b/sub/B.java"};
        QString expectedColours;
        for (const QString& line : QString::fromUtf8(shown).split('\n')) {
            const bool changed =
                !headers.contains(line) && (line.startsWith('+') || line.startsWith('-'));
            expectedColours += changed ? line.front() : QChar(' ');
        }
        QCOMPARE(colours, expectedColours);
        for (const std::string& file : files) {
            QCOMPARE(QString::fromStdString(ReadFile(file)), source);
        }
    }

    // A CR inside a line of the diff (a file with CR line ends), or a character the view breaks
    // lines at, starts a new line in the view; the headers of the files after it stay plain all
    // the same.
    void headersAfterALoneCrStayPlain_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("CR line ends") << QByteArray("class A {\rint x;\r}\r");
        QTest::newRow("paragraph separator")
            << QByteArray("class A {\n// \xE2\x80\xA9 \xE2\x80\xA9\n}\n");
        QTest::newRow("frame marks") << QByteArray("class A {\n// \xEF\xB7\x90\xEF\xB7\x91\n}\n");
    }
    void headersAfterALoneCrStayPlain() {
        QFETCH(QByteArray, source);
        WriteFile(bed_.Dir() / "A.java", source.toStdString());
        WriteFile(bed_.Dir() / "B.java", kClass);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        MainForm->DefaultPassItem->setChecked(true);
        QStringList lines;
        QString colours;
        const TWhenModalShows<TPreviewForm> look([&](TPreviewForm& form) {
            lines = form.DiffView->toPlainText().split('\n');
            colours = LineColours(*form.DiffView);
            form.CloseButton->click();
        });
        QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(look.Fired());
        const qsizetype header = lines.indexOf("--- a/B.java");
        QVERIFY(header > 0);
        QCOMPARE(lines.mid(header, 4),
                 QStringList({"--- a/B.java", "+++ b/B.java", "@@ -1,3 +1,13 @@", "+/**"}));
        QCOMPARE(colours.mid(header, 4), QString("   +"));
    }

    // A diff longer than the preview keeps: the view shows its first whole lines and says how
    // many of its lines they are; the count is the whole diff's.
    void aLongDiffShowsItsFirstLines() {
        std::string source = "class A {\n";
        for (int i = 0; i < 40000; ++i) {
            source += "int x;\n";
        }
        WriteFile(bed_.Dir() / "A.java", source + "}\n");
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        UseClassicPass();
        std::string diff;
        QString shownPart;
        QString count;
        const TWhenModalShows<TPreviewForm> look([&](TPreviewForm& form) {
            diff = form.Diff();
            shownPart = form.ShownPartLabel->isVisibleTo(&form) ? form.ShownPartLabel->text()
                                                                : QString("hidden");
            count = form.CountLabel->text();
            QCOMPARE(form.DiffView->toPlainText().toUtf8(),
                     QByteArray::fromStdString(diff).replace("\r\n", "\n"));
            form.CloseButton->click();
        });
        QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(look.Fired());
        const test::TProcessResult batch =
            test::RunProgram(QUILLMARK_BATCH, test::WindowPass({"--diff", bed_.Dir().Path()}));
        QCOMPARE(batch.exitCode, 0);
        const std::string& whole = batch.out;
        QVERIFY(whole.size() > kPreviewShownBytes);
        QVERIFY(!diff.empty() && diff.size() <= kPreviewShownBytes);
        QVERIFY(whole.starts_with(diff));
        QCOMPARE(whole[diff.size() - 1], '\n');
        QVERIFY(diff.size() + whole.substr(diff.size()).find('\n') + 1 > kPreviewShownBytes);
        QCOMPARE(
            shownPart,
            QString("The first %1 of %2 lines are shown; quillmark-batch --diff prints them all")
                .arg(std::ranges::count(diff, '\n'))
                .arg(std::ranges::count(whole, '\n')));
        // The count is of the lines after the file's two headers that begin with - or +.
        std::size_t changed = 0;
        std::size_t index = 0;
        for (std::string_view rest = whole; !rest.empty(); ++index) {
            changed += index >= 2 && (rest.front() == '-' || rest.front() == '+') ? 1 : 0;
            rest.remove_prefix(std::min(rest.find('\n'), rest.size() - 1) + 1);
        }
        QCOMPARE(count, QString("1 file, %1 changed lines").arg(changed));
    }

    // The preview's Make goes on as Make does, from the question on; Close ends there. The
    // Preview button and File > Preview open it too.
    void makeFromThePreview_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("make");
        QTest::newRow("button, then Make") << "button" << true;
        QTest::newRow("menu, then Close") << "menu" << false;
    }
    void makeFromThePreview() {
        QFETCH(QString, road);
        QFETCH(bool, make);
        WriteFile(bed_.Dir() / "A.java", kPublicClass);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        const TWhenModalShows<TPreviewForm> choose(
            [&](TPreviewForm& form) { (make ? form.MakeButton : form.CloseButton)->click(); });
        TBoxAnswerer answerer(QMessageBox::Yes);
        if (road == "button") {
            QTest::mouseClick(MainForm->PreviewButton, Qt::LeftButton);
        } else {
            QTest::keyClick(MainForm->RootEdit, Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(MainForm->FileMenu->isVisible());
            QTest::keyClick(MainForm->FileMenu, Qt::Key_P);
        }
        QTRY_VERIFY(choose.Fired());
        QCoreApplication::processEvents();
        QCOMPARE(answerer.Shown().size(), std::size_t(make ? 1 : 0));
        if (make) {
            QCOMPARE(answerer.Shown().front().text,
                     QString("All files will be replaced. Continue?"));
        }
        QCOMPARE(ReadFile(bed_.Dir() / "A.java") != kPublicClass, make);
    }

    // The preview is made on the worker behind the progress dialog, as a run is, and writes
    // nothing: Abort stops it and nothing is shown; a file that cannot be read gets a warning
    // instead. The status bar keeps the last run's summary.
    void thePreviewRunsBehindTheProgressDialog_data() {
        QTest::addColumn<int>("abortAt"); // 0: no abort
        QTest::addColumn<QString>("failing");
        QTest::addColumn<std::vector<int>>("reports");
        QTest::addColumn<bool>("shown");
        QTest::newRow("through") << 0 << "" << std::vector<int>{1, 2} << true;
        QTest::newRow("stopped by Abort") << 1 << "" << std::vector<int>{1} << false;
        QTest::newRow("a file that cannot be read")
            << 0 << "B.java" << std::vector<int>{1, 2} << false;
    }
    void thePreviewRunsBehindTheProgressDialog() {
        QFETCH(int, abortAt);
        QFETCH(QString, failing);
        QFETCH(std::vector<int>, reports);
        QFETCH(bool, shown);
        for (const char* name : {"A.java", "B.java"}) {
            WriteFile(bed_.Dir() / name, kClass);
        }
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        MainForm->StatusLine->ShowText("an earlier run", QString());
        TProgressSpy spy;
        spy.onReport = [&](int index) {
            QVERIFY(WaitDialog->isVisible());
            if (index == abortAt) {
                WaitDialog->AbortButton->click();
            }
        };
        const TWhenModalShows<TPreviewForm> look(
            [](TPreviewForm& form) { form.CloseButton->click(); });
        TBoxAnswerer answerer(QMessageBox::Ok);
        {
            TFailingOpen failingOpen(failing.isEmpty() ? std::string()
                                                       : bed_.Dir() / failing.toStdString());
            const TScopedPosixCalls calls(failingOpen);
            QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
        QCOMPARE(spy.Reports(), reports);
        QCOMPARE(spy.Texts().front(), QString("shown: Making files list..."));
        QCOMPARE(look.Fired(), shown);
        QStringList boxes;
        for (const test::TShownBox& box : answerer.Shown()) {
            boxes.append(box.text);
        }
        QCOMPARE(boxes, failing.isEmpty()
                            ? QStringList()
                            : QStringList{"Cannot open file " +
                                          PathText(bed_.Dir() / failing.toStdString()) +
                                          "\n\nPermission denied"});
        QCOMPARE(MainForm->StatusLine->WholeText(), QString("an earlier run"));
        for (const char* name : {"A.java", "B.java"}) {
            QCOMPARE(ReadFile(bed_.Dir() / name), kClass);
        }
    }

    // The preview names the files the run would pass over, below its count (those not read as
    // Java, then those that are not text); with none the list is hidden.
    void thePreviewNamesWhatItPassesOver() {
        WriteFile(bed_.Dir() / "A.java", kClass);
        WriteFile(bed_.Dir() / "B.java", kBroken);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        QStringList listed;
        const auto preview = [&] {
            const TWhenModalShows<TPreviewForm> look([&](TPreviewForm& form) {
                listed.append(form.PassedOverLabel->isVisibleTo(&form)
                                  ? form.PassedOverLabel->text()
                                  : QString("hidden"));
                form.CloseButton->click();
            });
            QTest::keyClick(MainForm->RootEdit, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(look.Fired());
            QVERIFY(Reactivate(*MainForm));
        };
        const std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        WriteFile(bed_.Dir() / "C.png", image);
        MainForm->DefaultPassItem->setChecked(true);
        preview();
        MainForm->PreciseModeItem->setChecked(true);
        preview();
        MainForm->TypeBox->setCurrentText("*.*");
        preview();
        const QString unreadable = "Cannot read B.java as Java: line 2";
        QCOMPARE(listed,
                 QStringList({"hidden", unreadable, unreadable + "\nSkipped C.png: not text"}));
        QCOMPARE(ReadFile(bed_.Dir() / "B.java"), kBroken);
        QCOMPARE(ReadFile(bed_.Dir() / "C.png"), image);
    }

    // A folder that cannot be read and a file that is not text are named, with why, in the
    // warning after a run, in the status bar's tooltip and in the preview, not only counted.
    void foldersNotReadAndFilesNotTextAreNamed() {
        WriteFile(bed_.Dir() / "A.java", kPublicClass);
        const std::string binary("class Z {\0}\n", 12);
        WriteFile(bed_.Dir() / "Z.java", binary);
        const std::string locked = bed_.Dir() / "locked";
        QVERIFY(::mkdir(locked.c_str(), 0755) == 0);
        WriteFile(locked + "/L.java", kPublicClass);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        const QString lines = "Cannot read folder " + PathText(locked) +
                              ": Permission denied\nSkipped Z.java: not text";
        TFailingOpen denied("locked");
        const TScopedPosixCalls calls(denied);
        QString previewed;
        LookAtThePreview([&](TPreviewForm& form) { previewed = form.PassedOverLabel->text(); });
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(previewed, lines);
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QStringList texts;
        for (const test::TShownBox& box : answerer.Shown()) {
            texts.append(box.text);
        }
        QCOMPARE(texts, QStringList({"All files will be replaced. Continue?", lines}));
        QCOMPARE(MainForm->StatusLine->WholeText(),
                 QString("1 file rewritten; 2 comments added; 1 file skipped: not text; 1 folder "
                         "could not be read"));
        QVERIFY(MainForm->StatusLine->toolTip().endsWith(lines));
        QCOMPARE(ReadFile(bed_.Dir() / "Z.java"), binary);
        QCOMPARE(ReadFile(locked + "/L.java"), kPublicClass);
    }

    // A run that a failing file ended says why; the runs after it, complete or aborted, say
    // nothing.
    void aFailedRunSaysWhy() {
        for (const char* name : {"A.java", "B.java", "C.java"}) {
            WriteFile(bed_.Dir() / name, kClass);
        }
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        UseClassicPass();
        TBoxAnswerer answerer(QMessageBox::Yes);
        {
            TFailingOpen failing(bed_.Dir() / "B.java");
            const TScopedPosixCalls calls(failing);
            QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        }
        QCOMPARE(answerer.Shown().size(), std::size_t(2));
        const test::TShownBox& failure = answerer.Shown().back();
        QCOMPARE(failure.caption, QString("Quillmark"));
        QCOMPARE(failure.text, FailureBox("Cannot open file " + bed_.Dir() / "B.java", 1, 3));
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

    // After a precise run, one warning names the files that could not be read as Java, the
    // first ten of them, and says how many more; they are left as they were. A failure that
    // ended the run is told first.
    void unreadableFilesAreNamed_data() {
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("failing");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("ten") << 10 << false;
        QTest::newRow("eleven") << 11 << false;
        QTest::newRow("one, then a file that fails") << 1 << true;
    }
    void unreadableFilesAreNamed() {
        QFETCH(int, unreadable);
        QFETCH(bool, failing);
        WriteFile(bed_.Dir() / "A.java", kPublicClass);
        std::vector<std::string> broken;
        for (int i = 0; i < unreadable; ++i) {
            broken.push_back(bed_.Dir() / QString::asprintf("B%02d.java", i).toStdString());
            WriteFile(broken.back(), kBroken);
        }
        const std::string last = bed_.Dir() / "C.java";
        WriteFile(last, kPublicClass);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        MainForm->PreciseModeItem->setChecked(true);
        TBoxAnswerer answerer(QMessageBox::Yes);
        {
            TFailingOpen failingOpen(failing ? last : std::string());
            const TScopedPosixCalls calls(failingOpen);
            QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        }
        QStringList lines;
        for (int i = 0; i < std::min(unreadable, 10); ++i) {
            lines.append(QString::asprintf("Cannot read B%02d.java as Java: line 2", i));
        }
        if (unreadable > 10) {
            lines.append(QString::asprintf("and %d more", unreadable - 10));
        }
        QStringList texts;
        for (const test::TShownBox& box : answerer.Shown()) {
            texts.append(box.text);
        }
        QStringList expected{"All files will be replaced. Continue?"};
        if (failing) {
            expected.append(FailureBox("Cannot open file " + last, 1, unreadable + 2));
        }
        expected.append(lines.join('\n'));
        QCOMPARE(texts, expected);
        const test::TShownBox& warning = answerer.Shown().back();
        QCOMPARE(warning.caption, QString("Quillmark"));
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        for (const std::string& name : broken) {
            QCOMPARE(ReadFile(name), kBroken);
        }
        QVERIFY(ReadFile(bed_.Dir() / "A.java") != kPublicClass);
        QCOMPARE(ReadFile(last) != kPublicClass, !failing);
    }

    // The picker opens at the root folder under its title; its choice becomes the root folder,
    // and cancelling leaves even a missing folder as it was. Browse has a tooltip that names its
    // key.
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
        // Alt+B opens it too, from any field: its key is no label's.
        QVERIFY(Reactivate(*MainForm));
        MainForm->RootEdit->setText("/no/such/folder");
        QCOMPARE(MainForm->RootBrowseButton->toolTip(),
                 QString("Select files root folder (Alt+B)"));
        const TWhenModalShows<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
        QTest::keyClick(MainForm->VersionEdit, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(cancel.Fired());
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

    // The command line chooses the pass, the line ends, the level, the texts and the root the
    // window starts with, each in the companion's words; the rest keep their defaults. A wrong
    // option is told in a box, and the program is to end with exit status 2.
    void startOptionsSetTheWindow() {
        const auto start = [](std::vector<std::string> args) {
            args.insert(args.begin(), "quillmark");
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            TStartOptions options;
            const std::string refusal =
                ReadStartOptions(static_cast<int>(args.size()), argv.data(), true, options);
            if (refusal.empty()) {
                MainForm->TakeStartOptions(options);
            }
            return refusal;
        };
        QCOMPARE(start({"--author", "Ann", "--doc-version=2.0", "--mode", "classic", "--line-ends",
                        "crlf", bed_.Dir().Path()}),
                 std::string());
        QVERIFY(MainForm->DefaultPassItem->isChecked());
        QVERIFY(!MainForm->KeepLineEndsItem->isChecked());
        QVERIFY(!MainForm->PreciseLevelMenu->menuAction()->isEnabled());
        QCOMPARE(Fields().mid(0, 4),
                 QStringList({PathText(bed_.Dir().Path()), "Java (*.java)", "Ann", "2.0"}));
        QCOMPARE(start({"--level", "public", "--mode=precise"}), std::string());
        QVERIFY(MainForm->PreciseModeItem->isChecked());
        QCOMPARE(MainForm->LevelGroup->checkedAction(), MainForm->PublicLevelItem);
        QVERIFY(!MainForm->KeepLineEndsItem->isChecked());
        QCOMPARE(MainForm->AuthorEdit->text(), QString("Ann"));

        const std::string refusal = start({"--line-ends", "lf"});
        TBoxAnswerer answerer(QMessageBox::Ok);
        QCOMPARE(RefuseStartOptions(refusal), 2);
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        const test::TShownBox& box = answerer.Shown().front();
        QCOMPARE(box.text, QString("--line-ends: lf not in {keep,crlf}\nTry 'quillmark --help'."));
        QCOMPARE(box.caption, QString("Quillmark"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // In a git work tree, the run and the preview leave out what git ignores, as the companion
    // does: the same diff, and the ignored file untouched.
    void whatGitIgnoresIsLeftOut() {
        const QString git = QStandardPaths::findExecutable("git");
        if (git.isEmpty()) {
            QSKIP("git is not installed");
        }
        const std::string root = bed_.Dir().Path();
        QCOMPARE(test::RunProgram(git.toStdString(), {"init", "-q", root}).exitCode, 0);
        WriteFile(root + "/.gitignore", "target/\n");
        const std::string generated = root + "/target/generated-sources";
        QVERIFY(::mkdir((root + "/target").c_str(), 0755) == 0);
        QVERIFY(::mkdir(generated.c_str(), 0755) == 0);
        WriteFile(generated + "/G.java", kPublicClass);
        WriteFile(root + "/A.java", kPublicClass);
        MainForm->RootEdit->setText(PathText(root));
        QByteArray diff;
        QString count;
        LookAtThePreview([&](TPreviewForm& form) {
            diff = QByteArray::fromStdString(form.Diff());
            count = form.CountLabel->text();
        });
        QVERIFY(!QTest::currentTestFailed());
        const test::TProcessResult batch =
            test::RunProgram(QUILLMARK_BATCH, {"--diff", "--author", "Vorlenko", root});
        QCOMPARE(batch.exitCode, 0);
        QCOMPARE(diff, QByteArray::fromStdString(batch.out));
        QCOMPARE(count, QString("1 file, 8 changed lines"));
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        QCOMPARE(answerer.Shown().size(), std::size_t(1));
        QCOMPARE(MainForm->StatusLine->WholeText(), QString("1 file rewritten; 2 comments added"));
        QVERIFY(ReadFile(root + "/A.java") != kPublicClass);
        QCOMPARE(ReadFile(generated + "/G.java"), kPublicClass);
    }

    // A file whose bytes stay the same is not counted as rewritten, in the status bar as in the
    // preview, and is left as it was; a summary wider than the status bar ends in an ellipsis,
    // with the whole text in its tooltip, and shows whole once there is room.
    void onlyChangedFilesCountAndTheSummaryIsNeverCut() {
        const std::string documented = "/**\n * D.\n */\nclass D {\n}\n";
        const std::string module = "module m {\n}\n";
        WriteFile(bed_.Dir() / "A.java", kPublicClass);
        WriteFile(bed_.Dir() / "D.java", documented);
        WriteFile(bed_.Dir() / "module-info.java", module);
        WriteFile(bed_.Dir() / "X.java", kBroken);
        MainForm->RootEdit->setText(PathText(bed_.Dir().Path()));
        QString count;
        LookAtThePreview([&](TPreviewForm& form) { count = form.CountLabel->text(); });
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(count, QString("1 file, 8 changed lines"));
        TBoxAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(MainForm->RootEdit, Qt::Key_F9);
        const QString summary = "1 file rewritten; 2 comments added; 1 file not read as Java";
        const QString passedOver = "Cannot read X.java as Java: line 2";
        TStatusLine* line = MainForm->StatusLine;
        QCOMPARE(line->WholeText(), summary);
        QCOMPARE(ReadFile(bed_.Dir() / "D.java"), documented);
        QCOMPARE(ReadFile(bed_.Dir() / "module-info.java"), module);

        QVERIFY(line->Elided());
        QVERIFY(line->text().endsWith(QChar(0x2026)));
        QVERIFY(summary.startsWith(line->text().chopped(1)));
        QCOMPARE(line->toolTip(), summary + "\n" + passedOver);
        MainForm->showMaximized();
        QTRY_VERIFY(!line->Elided());
        QCOMPARE(line->text(), summary);
        QCOMPARE(line->toolTip(), passedOver);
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
