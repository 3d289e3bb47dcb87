// The shell folder services: the folder picker's answers and fallbacks, and the documents
// folder.
#include "ui/vxUtilsShell.h"
#include "support/Forms.h"
#include "support/TempDir.h"
#include "ui/qt/FolderDialog.h"
#include "ui/qt/SystemText.h"

#include <QFileDialog>
#include <QTest>

#include <sys/stat.h>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace quillmark {

using test::TTempDir;
using test::TWhenModalShows;

class vxUtilsShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The desktop's folder names come from the user's configuration: ours, for the test.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.Path()));
    }

    void selectFolderAnswers_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<std::optional<QUrl>>("choice");
        QTest::addColumn<QByteArray>("result");
        const QByteArray chosen = QByteArray::fromStdString(dir_ / "Qüellen");
        QTest::newRow("cancelled: the start folder")
            << QByteArray("/no/such/folder") << std::optional<QUrl>()
            << QByteArray("/no/such/folder");
        QTest::newRow("cancelled, empty start")
            << QByteArray() << std::optional<QUrl>() << QByteArray();
        QTest::newRow("a folder: its path as bytes")
            << QByteArray("/")
            << std::optional<QUrl>(QUrl::fromLocalFile(QString::fromUtf8(chosen))) << chosen;
        QTest::newRow("no file-system path: empty")
            << QByteArray("/") << std::optional<QUrl>(QUrl("sftp://host.example/src"))
            << QByteArray();
        QTest::newRow("nothing chosen: empty")
            << QByteArray("/") << std::optional<QUrl>(QUrl()) << QByteArray();
    }
    void selectFolderAnswers() {
        QFETCH(QByteArray, start);
        QFETCH(std::optional<QUrl>, choice);
        QFETCH(QByteArray, result);
        SetNextFolderDialogAnswer(choice);
        QCOMPARE(QByteArray::fromStdString(SelectFolder(nullptr, "Pick", start.toStdString())),
                 result);
    }

    // The real picker opens at the start folder, so that choosing at once gives it back.
    void pickerOpensAtTheStartFolder_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen at once") << true;
        QTest::newRow("cancelled") << false;
    }
    void pickerOpensAtTheStartFolder() {
        QFETCH(bool, accept);
        const std::string start = dir_ / "Qüellen";
        ::mkdir(start.c_str(), 0755);
        const TWhenModalShows<QFileDialog> look([&](QFileDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Wählen"));
            QCOMPARE(dialog.directory().absolutePath(), PathText(start));
            accept ? static_cast<QDialog&>(dialog).accept() : dialog.reject();
        });
        QCOMPARE(SelectFolder(nullptr, "W\xc3\xa4hlen", start), start);
        QVERIFY(look.Fired());
    }

    void pickerOpensWithAnEmptyStartFolder() {
        const TWhenModalShows<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
        QCOMPARE(SelectFolder(nullptr, "Pick", ""), std::string());
        QVERIFY(cancel.Fired());
    }

    void documentsFolder() {
        const std::string documents = dir_ / "Schriftstücke";
        test::WriteFile(config_ / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
        QCOMPARE(SpecialFolderPath(CSIDL_PERSONAL), documents);
        QCOMPARE(SpecialFolderPath(0x1a), std::string()); // a folder the desktop has no name for
    }

private:
    TTempDir config_;
    TTempDir dir_;
};

} // namespace quillmark

QTEST_MAIN(quillmark::vxUtilsShellTest)
#include "vxUtilsShellTest.moc"
