// The utility's shell on real widgets: menu, caption, keys, settings, the second
// start, placement, the About box and the document commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "about_dlg.h"
#include "dialog_units.h"
#include "form_view.h"
#include "main_frame.h"
#include "resources.h"
#include "single_instance.h"
#include "tarvex_app.h"

namespace {

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Veltrane/TARVEX_48IO.conf");
        ASSERT_TRUE(app.InitInstance({"TARVEXU"}));
        frame = app.frame();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    // Runs `act` once the next modal window is up, while `open` opens it.
    static void WithModal(const std::function<void()>& open,
                          const std::function<void(QWidget*)>& act) {
        QTimer::singleShot(0, [act] {
            QWidget* modal = nullptr;
            (void)QTest::qWaitFor(
                [&modal] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 2000);
            act(modal);
        });
        open();
    }

    static void ChooseFile(QWidget* modal, const QString& path) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
    }

    CTARVEX_48IOApp app;
    CMainFrame* frame = nullptr;
    QTemporaryDir dir;
};

TEST_F(Shell, MenuAsTheResourceHasIt) {
    const QList<QAction*> top = frame->menuBar()->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->text(), "&File");
    EXPECT_EQ(top[1]->text(), "&Driver");
    EXPECT_EQ(top[2]->text(), "&Option");
    EXPECT_EQ(top[3]->text(), "&Help");
    const QList<QAction*> file = top[0]->menu()->actions();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0]->text(), "&Open");
    EXPECT_FALSE(file[0]->isEnabled()) << "nothing handles it";
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2]->text(), "&Exit");
    EXPECT_FALSE(file[2]->isEnabled());
    const QList<QAction*> help = top[3]->menu()->actions();
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->text(), "&About  TARVXU");
    EXPECT_TRUE(help[0]->isEnabled());
    EXPECT_EQ(top[1]->menu(), nullptr);
    top[1]->trigger();  // does nothing
}

TEST_F(Shell, StatusBarAndFixedFrame) {
    auto* ready = frame->findChild<QLabel*>("messagePane");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->text(), "Ready");
    EXPECT_EQ(ready->width(), 395);
    EXPECT_NE(frame->findChild<QLabel*>("capsPane"), nullptr);
    EXPECT_NE(frame->findChild<QLabel*>("numPane"), nullptr);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Shell, DocumentKeysReachTheirCommandsAndTheCaptionStays) {
    const int fits = app.view()->fitCount();
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_GT(app.view()->fitCount(), fits) << "Ctrl+N runs the view's initial update";
    EXPECT_EQ(frame->windowTitle(), "TARVEXU V1.1");

    const QString path = dir.filePath("any.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02\x03", 3);
    }
    WithModal([this] { QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier); },
              [path](QWidget* modal) { ChooseFile(modal, path); });
    EXPECT_EQ(frame->windowTitle(), "TARVEXU V1.1");
    EXPECT_EQ(app.document().path(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x01\x02\x03", 3)) << "the file is left as it was";
    EXPECT_EQ(app.RecentFiles(), QStringList{path});
}

TEST_F(Shell, EditAndPaneKeysAreSwallowedInsideATextBox) {
    auto* edit = new QLineEdit("abc", app.view());
    edit->show();
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->setText("clip");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_C, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Delete, Qt::ShiftModifier}, {Qt::Key_Insert, Qt::ControlModifier},
                {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Backspace, Qt::AltModifier},
                {Qt::Key_F6, Qt::NoModifier},        {Qt::Key_F6, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        QTest::keyClick(edit, k.key, k.modifiers);
        EXPECT_EQ(edit->text(), "abc") << k.key;
        EXPECT_EQ(QApplication::clipboard()->text(), "clip") << k.key;
    }
    const int fits = app.view()->fitCount();
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_GT(app.view()->fitCount(), fits) << "Ctrl+N still reaches its command";
}

TEST_F(Shell, SettingsKeepTheNameToFindThisInstanceBy) {
    EXPECT_EQ(app.settings().value("Settings/Class Name").toString(),
              SingleInstance::NameFor(app.settings().fileName()));
}

TEST_F(Shell, ASecondStartBringsThisOneForwardAndEnds) {
    QSignalSpy forward(frame, &CMainFrame::activatedBySecondStart);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The second start reads these same settings.
    env.insert("XDG_CONFIG_HOME",
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    second.setProcessEnvironment(env);
    frame->showMinimized();
    second.start(TARVEXU_BINARY, {});
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() == 1; }, 2000));
    EXPECT_FALSE(frame->isMinimized()) << "restored";
}

TEST(ShellStart, AStoredNameThatNobodyAnswersDoesNotBlock) {
    QSettings("Veltrane", "TARVEX_48IO").setValue("Settings/Class Name", "TARVEXU-nobody-here");
    CTARVEX_48IOApp app;
    EXPECT_TRUE(app.InitInstance({"TARVEXU"}));
}

TEST(FramePlacement, CentredWithTheSizeOfTheDisplay) {
    const QSize fitted(398, 520);
    const struct {
        int width, height;
        QRect place;
    } cases[] = {
        {800, 600, QRect(193, 36, 414, 527)},   {1024, 767, QRect(305, 120, 414, 527)},
        {1024, 768, QRect(313, 124, 398, 520)}, {1280, 1024, QRect(441, 252, 398, 520)},
        {300, 1000, QRect(-49, 240, 398, 520)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramePlacement(c.width, c.height, c.height, fitted), c.place)
            << c.width << "x" << c.height;
}

TEST_F(Shell, AboutBoxTextsAndItsClosingKeys) {
    for (Qt::Key close : {Qt::Key_Return, Qt::Key_Escape}) {
        QStringList texts;
        QString caption;
        bool closed = false;
        WithModal([this] { frame->RunCommand(res::ID_MENU_ABOUT); },
                  [&](QWidget* modal) {
                      ASSERT_NE(modal, nullptr);
                      caption = modal->windowTitle();
                      for (QLabel* label : modal->findChildren<QLabel*>())
                          if (!label->text().isEmpty()) texts << label->text();
                      QTest::keyClick(modal, close);
                      closed = QTest::qWaitFor(
                          [] { return QApplication::activeModalWidget() == nullptr; }, 2000);
                  });
        EXPECT_EQ(caption, "About TARVEXU");
        EXPECT_EQ(texts,
                  (QStringList{"TARVEXU , Version 1.1", "PCI Express Digital I/O Card Utility"}));
        EXPECT_TRUE(closed) << close;
    }
}

TEST(AboutBox, BuiltFromTemplate100InDialogUnits) {
    const CAboutDlg about(nullptr);
    const DialogTemplate& t = res::AboutBoxTemplate();
    EXPECT_EQ(about.font(), DialogFont());
    const BaseUnits units = BaseUnitsOf(about.font());
    EXPECT_EQ(about.size(), DluToPixels(QRect(0, 0, t.width, t.height), units).size());
    const QList<QWidget*> controls = about.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(static_cast<size_t>(controls.size()), t.controls.size());
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const DialogControl& c = t.controls[i];
        EXPECT_EQ(controls[static_cast<qsizetype>(i)]->geometry(),
                  DluToPixels(QRect(c.x, c.y, c.width, c.height), units))
            << "control " << i;
    }
    auto* icon = qobject_cast<QLabel*>(controls[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().toImage(), res::AppIcon().pixmap(32, 32).toImage());
    auto* line = qobject_cast<QFrame*>(controls[2]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
}

TEST_F(Shell, SaveWritesAnEmptyFileAndTheRecentListKeepsFour) {
    const QString saved = dir.filePath("saved");
    WithModal([this] { QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier); },
              [saved](QWidget* modal) { ChooseFile(modal, saved); });
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(QFile(saved).size(), 0);
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);  // has a path now: no dialog
    EXPECT_EQ(QFile(saved).size(), 0);

    QStringList opened;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir.filePath(QString("file%1").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(app.OpenDocumentFile(path));
        opened.prepend(path);
    }
    EXPECT_EQ(app.RecentFiles(), opened.mid(0, 4)) << "newest first, at most 4";
}

}  // namespace
