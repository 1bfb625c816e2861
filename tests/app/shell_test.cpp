// SPDX-License-Identifier: MIT
// The utility's shell on real widgets: menu, caption, keys, settings, the second
// start, placement, the About box and the document commands.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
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
#include "support/second_start.h"
#include "support/unprivileged.h"
#include "tarvex_app.h"
#include "window_frame.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the application and the temporary
// folder start fresh. The settings file lives outside the object and would carry over, which is
// why SetUp deletes it. A test that has to prepare settings before the start uses plain TEST
// instead.
class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        // This is where QSettings("Veltrane", "TARVEX_48IO") keeps its native file. It has to go
        // before InitInstance, or an earlier test's recent files and stored instance name would
        // still be there at the start.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Veltrane/TARVEX_48IO.conf");
        // A fatal failure in SetUp skips the test body, so the tests can use frame without
        // checking it for null.
        ASSERT_TRUE(app.InitInstance({"TARVEXU"}));
        frame = app.frame();
        frame->activateWindow();
        // Qt delivers shortcuts to the active window, so the key tests would fail at random if
        // they began before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    // Runs `act` once the next modal window is up, while `open` opens it.
    static void WithModal(const std::function<void()>& open,
                          const std::function<void(QWidget*)>& act) {
        // The timer is queued before open() runs, because open() blocks in the dialog's own event
        // loop and the callback has to fire from inside that loop. The lambda holds a copy of act,
        // so it does not depend on the caller's object.
        QTimer::singleShot(0, [act] {
            QWidget* modal = nullptr;
            (void)QTest::qWaitFor(
                [&modal] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 2000);
            // After 2 seconds without a modal window this passes null, so each callback has to
            // cope with a null pointer.
            act(modal);
        });
        open();
    }

    // Meant as a WithModal callback. A null or foreign widget makes the cast null, and the
    // assertion then ends this helper but not the calling test. The accept call is virtual, so
    // QFileDialog's override still runs with its own checks, such as the question before replacing
    // a file.
    static void ChooseFile(QWidget* modal, const QString& path) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
    }

    CTARVEX_48IOApp app;
    // Borrowed from app, which must outlive every use of it. It is null until InitInstance has
    // succeeded.
    CMainFrame* frame = nullptr;
    // Deleted with its contents when the fixture goes, so files made here need no cleanup.
    QTemporaryDir dir;
};

TEST_F(Shell, MenuAsTheResourceHasIt) {
    const QList<QAction*> top = frame->menuBar()->actions();
    // The size checks are fatal because the lines after them index into the lists.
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
    // An action on the bar without a submenu, so code that walks the menus has to expect a null
    // menu() here.
    EXPECT_EQ(top[1]->menu(), nullptr);
    top[1]->trigger();  // does nothing
}

TEST_F(Shell, StatusBarAndFixedFrame) {
    // The panes are looked up by object name, so renaming one in the window breaks this test and
    // the menu browsing test below.
    auto* ready = frame->findChild<QLabel*>("messagePane");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->text(), "Ready");
    auto* caps = frame->findChild<QLabel*>("capsPane");
    auto* num = frame->findChild<QLabel*>("numPane");
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(num, nullptr);
    // The indicators lie inside the client area, at its right end, and the first pane
    // takes what they leave: 395 pixels where the bar has room for that.
    const QRect client = frame->rect();
    for (const QLabel* pane : {ready, caps, num}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        // Each pane's position is relative to its parent, so it is mapped to frame coordinates
        // before being compared with the client area.
        const QRect placed(pane->mapTo(frame, QPoint(0, 0)), pane->size());
        EXPECT_TRUE(client.contains(placed)) << "inside the client area";
    }
    // Two pixels separate neighbouring panes, and the last indicator ends flush with its parent's
    // right edge.
    EXPECT_EQ(caps->x() - (ready->x() + ready->width()), 2);
    EXPECT_EQ(num->x() - (caps->x() + caps->width()), 2);
    EXPECT_EQ(num->x() + num->width(), num->parentWidget()->width());
    QWidget* panes = ready->parentWidget();
    // Everything to the right of the first pane: two gaps and two indicators. With indicators 40
    // pixels wide, say, this is 84, the row is made 479 wide, and 395 must remain for the first
    // pane.
    const int indicators = 2 + caps->width() + 2 + num->width();
    panes->resize(395 + indicators, panes->height());
    EXPECT_EQ(ready->width(), 395);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Shell, DocumentKeysReachTheirCommandsAndTheCaptionStays) {
    const int fits = app.view()->fitCount();
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    // Compared with "greater than" because one update may fit the view more than once.
    EXPECT_GT(app.view()->fitCount(), fits) << "Ctrl+N runs the view's initial update";
    EXPECT_EQ(frame->windowTitle(), "TARVEXU V1.1");

    const QString path = dir.filePath("any.bin");
    {
        // The inner scope closes the file, and so flushes it, before the dialog opens it.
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
    // The whole list can be compared because SetUp removed the settings, so no older entries are
    // in it.
    EXPECT_EQ(app.RecentFiles(), QStringList{path});
}

TEST_F(Shell, EditAndPaneKeysAreSwallowedInsideATextBox) {
    // The view owns the text box as its parent, so it is not deleted here.
    auto* edit = new QLineEdit("abc", app.view());
    edit->show();
    edit->setFocus();
    // With all the text selected and different text on the clipboard, a key that got through would
    // show: cut, delete or paste would change "abc", and copy would replace "clip".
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
    // The counterpart to the loop: a document key pressed in the same text box must still get past
    // it, so the swallowing is limited to certain keys.
    const int fits = app.view()->fitCount();
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_GT(app.view()->fitCount(), fits) << "Ctrl+N still reaches its command";
}

TEST_F(Shell, SettingsKeepTheNameToFindThisInstanceBy) {
    // The name is computed from the path of the settings file, so two starts that share a settings
    // file arrive at the same name and can find each other.
    EXPECT_EQ(app.settings().value("Settings/Class Name").toString(),
              SingleInstance::NameFor(app.settings().fileName()));
}

TEST_F(Shell, ASecondStartBringsThisOneForwardAndEnds) {
    // The spy is connected before the second process exists, so no signal can be missed.
    QSignalSpy forward(frame, &CMainFrame::activatedBySecondStart);
    QProcess second;
    // Minimized first, so that the last check can tell a restored window from one that was left
    // alone.
    frame->showMinimized();
    ASSERT_TRUE(secondstart::StartSecond(second));
    // qWaitFor keeps this process's event loop turning while the other one runs.
    // QProcess::waitForFinished would block it, and this instance could not react to the second
    // start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() == 1; }, 2000));
    EXPECT_FALSE(frame->isMinimized()) << "restored";
}

TEST(ShellStart, AStoredNameThatNobodyAnswersDoesNotBlock) {
    // Stands for a name left in the settings with no instance behind it. The temporary QSettings
    // writes its value out when it is destroyed at the end of the statement, before the
    // application starts. The Shell fixture would not do, since its SetUp deletes this file and
    // starts the application first.
    QSettings("Veltrane", "TARVEX_48IO").setValue("Settings/Class Name", "TARVEXU-nobody-here");
    CTARVEX_48IOApp app;
    EXPECT_TRUE(app.InitInstance({"TARVEXU"}));
}

TEST(FramePlacement, CentredWithTheSizeOfTheDisplay) {
    const QSize fitted(398, 520);
    // At 1024x767 the window is 414x527, and one line more, 1024x768, gives the fitted size. The
    // position is half the difference: for 800x600, x = (800 - 414) / 2 = 193 and y = (600 - 527)
    // / 2 = 36, the half pixel dropped. A display narrower than the window gives a negative x:
    // (300 - 398) / 2 = -49.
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

// A dialog over its owner: centred by integer division truncating toward zero, then
// moved onto the work area as far as it fits there.
TEST(DialogPlacement, CentredOverTheOwnerAndKeptOnTheWorkArea) {
    const QRect screen(0, 0, 1024, 738);
    // In "centred", x = 312 + (400 - 259) / 2 = 312 + 70 = 382 and y = 125 + (518 - 172) / 2 =
    // 298. In "right of it", centring gives x = 900 + 100 = 1000, which is pulled back to 1024 -
    // 200 = 824. A dialog too large for the work area keeps its left and top edges on it, so in
    // "larger than it" the result is 0, 0 and not the -176 that would align the right edges.
    const struct {
        const char* what;
        QRect owner;
        QSize outer;
        QRect work, place;
    } cases[] = {
        {"centred", {312, 125, 400, 518}, {259, 172}, screen, {382, 298, 259, 172}},
        {"odd difference truncated", {0, 0, 101, 101}, {50, 50}, screen, {25, 25, 50, 50}},
        {"larger than the owner", {250, 150, 400, 518}, {626, 438}, screen, {137, 190, 626, 438}},
        {"left of the work area", {-300, 100, 400, 300}, {200, 100}, screen, {0, 200, 200, 100}},
        {"below it", {100, 600, 400, 300}, {200, 200}, screen, {200, 538, 200, 200}},
        {"right of it", {900, 100, 400, 300}, {200, 100}, screen, {824, 200, 200, 100}},
        {"larger than it", {0, 0, 400, 300}, {1200, 800}, screen, {0, 0, 1200, 800}},
        {"work area off the origin",
         {0, 0, 100, 100},
         {80, 80},
         {50, 20, 500, 500},
         {50, 20, 80, 80}},
    };
    for (const auto& c : cases) EXPECT_EQ(CentredOver(c.owner, c.outer, c.work), c.place) << c.what;
}

TEST_F(Shell, AboutBoxTextsAndItsClosingKeys) {
    // The box is opened anew for each key, and the results are declared inside the loop, so a
    // callback that stops early leaves them empty or false and the checks below fail.
    for (Qt::Key close : {Qt::Key_Return, Qt::Key_Escape}) {
        QStringList texts;
        QString caption;
        bool closed = false;
        // RunCommand returns once the box is closed, so the captured values are complete when they
        // are compared.
        WithModal([this] { frame->RunCommand(res::ID_MENU_ABOUT); },
                  [&](QWidget* modal) {
                      ASSERT_NE(modal, nullptr);
                      caption = modal->windowTitle();
                      // Labels without text, such as the one that shows the icon, are passed over.
                      // findChildren returns the rest in the order of creation, which the expected
                      // list relies on.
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
    // Checked first because the base units come from this font, and every expected size and
    // position below is computed with them.
    EXPECT_EQ(about.font(), DialogFont());
    const BaseUnits units = BaseUnitsOf(about.font());
    EXPECT_EQ(about.size(), DluToPixels(QRect(0, 0, t.width, t.height), units).size());
    // Only direct children count as controls, since a widget may have child widgets of its own.
    // They come in the order of creation, so entry i is compared with control i of the template.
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
    // Two pixmaps have no useful equality of their own, so their pixels are compared as images.
    EXPECT_EQ(icon->pixmap().toImage(), res::AppIcon().pixmap(32, 32).toImage());
    auto* line = qobject_cast<QFrame*>(controls[2]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
}

TEST_F(Shell, SaveWritesAnEmptyFileAndTheRecentListKeepsFour) {
    const QString saved = dir.filePath("saved");
    // A new document has no file yet, so the first Ctrl+S brings up the dialog.
    WithModal([this] { QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier); },
              [saved](QWidget* modal) { ChooseFile(modal, saved); });
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(QFile(saved).size(), 0);
    // Closing the dialog does not make the main window active at once, and the next shortcut would
    // be lost without this wait.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);  // its own file: no dialog
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QFile(saved).size(), 0);
    {
        QFile f(saved);
        // WriteOnly truncates, so the file now holds exactly one byte, which a save without a
        // question would wipe out.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Someone else wrote to it since: saving asks where to, and a cancel keeps it.
    bool asked = false;
    WithModal([this] { QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier); },
              [&asked](QWidget* modal) {
                  asked = qobject_cast<QFileDialog*>(modal) != nullptr;
                  // WithModal passes null when no dialog appears in time.
                  if (modal != nullptr) static_cast<QDialog*>(modal)->reject();
              });
    EXPECT_TRUE(asked);
    QFile kept(saved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "x");

    QStringList opened;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir.filePath(QString("file%1").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(app.OpenDocumentFile(path));
        // Builds the expected order, newest first: file4, file3, file2, file1, file0. The first
        // four are kept, so file0 has to drop out, along with anything the saves above added.
        opened.prepend(path);
    }
    EXPECT_EQ(app.RecentFiles(), opened.mid(0, 4)) << "newest first, at most 4";
}

// Answers each message box that comes up (Yes where it asks) and keeps its text.
struct BoxAnswerer {
    // A message box blocks its caller in a nested event loop, so it is answered from a timer that
    // fires inside that loop every 20 ms. Other modal windows, such as a file dialog, fail the
    // cast and are left alone. The lambda holds this, which is fine because the timer is a member
    // and ends with the object.
    BoxAnswerer() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            texts << box->text();
            // button() returns null where the box has no Yes, and such a box is simply accepted.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
        timer.start(20);
    }
    QTimer timer;
    // One entry per box, in the order they came up.
    QStringList texts;
};

// A file the program did not write keeps every byte: Ctrl+S on it asks where to save,
// and refuses to empty another file with content, while a new name gets 0 bytes.
TEST_F(Shell, SaveNeverEmptiesAnOpenedFileWithContent) {
    const QByteArray notes = "bench notes, 23 bytes\n!";
    ASSERT_EQ(notes.size(), 23);
    const QString opened = dir.filePath("notes.txt");
    {
        QFile f(opened);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }
    ASSERT_TRUE(app.OpenDocumentFile(opened));
    // A file that cannot be read yields a marker and not an empty array, so a missing file cannot
    // pass for one of 0 bytes in the last checks.
    const auto content = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    const QString fresh = dir.filePath("fresh");
    // The order matters. A cancel and a refusal leave the document on the opened file, so the next
    // Ctrl+S asks again and proposes it. The new name moves the document to another path and
    // therefore has to come last.
    const struct {
        const char* what;
        QString choice;  // empty: the dialog is cancelled
        bool refused;
    } cases[] = {
        {"cancelled", "", false},
        {"the opened file itself", opened, true},
        {"a new name", fresh, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QString proposed, folder;
        // Created before the dialog opens, because the boxes appear while WithModal is still
        // waiting. Each case has its own, so the texts start empty.
        BoxAnswerer boxes;
        WithModal([this] { QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier); },
                  [&](QWidget* modal) {
                      auto* dialog = qobject_cast<QFileDialog*>(modal);
                      ASSERT_NE(dialog, nullptr) << "asks where to save";
                      // value(0) gives an empty string when nothing is selected, where an index
                      // would be out of range.
                      proposed = dialog->selectedFiles().value(0);
                      folder = dialog->directory().absolutePath();
                      if (c.choice.isEmpty())
                          static_cast<QDialog*>(dialog)->reject();
                      else
                          ChooseFile(dialog, c.choice);
                  });
        EXPECT_EQ(proposed, opened) << "the opened file, not one of its name elsewhere";
        EXPECT_EQ(folder, dir.path()) << "in the file's folder, not the working folder";
        EXPECT_EQ(content(opened), notes) << "every byte kept";
        if (c.refused) {
            // The dialog asks before replacing; the program then refuses.
            ASSERT_EQ(boxes.texts.size(), 2);
            EXPECT_EQ(boxes.texts[1],
                      "notes.txt holds data this program did not write; it is left as it is.");
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
        }
    }
    EXPECT_EQ(content(fresh), QByteArray());
    // Checked together with the content: a regular file that can be read and holds 0 bytes.
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(app.document().path(), fresh);
}

// Only regular files are documents; nothing else is opened in a way that can block.
TEST_F(Shell, OnlyARegularFileOpens) {
    const QString fifo = dir.filePath("fifo");
    // Opening a FIFO for reading waits until someone writes to it, so code that opened the path
    // before looking at its type would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString before = app.document().path();
    // A FIFO, a folder, a missing path and a character device. Each is turned down, and the
    // document keeps the path it had.
    for (const QString& path : {fifo, dir.path(), dir.filePath("missing"), QString("/dev/null")}) {
        EXPECT_FALSE(app.document().OnOpenDocument(path)) << path.toStdString();
        EXPECT_EQ(app.document().path(), before);
    }
}

// The utility as a process of its own, offscreen on a simulated machine.
QProcessEnvironment UtilityEnvironment(const char* machine = TARVEX_DEMO_MACHINE) {
    // Inherits this process's environment and overrides three variables. Tests that need another
    // settings folder or no display change the returned copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_SIM", machine);
    env.insert("TARVEX_SIM_STATE", "private");
    return env;
}

// The file on the command line: a FIFO or a missing file ends the program with a
// failure status, after its message (--screenshot answers the message box), and
// leaves no screenshot file behind.
TEST(ShellCommandLine, AFileThatCannotBeOpenedEndsWithAFailure) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = dir.filePath("notes.txt");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes");
    }
    // The plain file is the control case: it runs with the same environment and arguments, so the
    // two failures come from the file alone.
    const struct {
        QString file;
        int status;
    } cases[] = {{fifo, 1}, {dir.filePath("missing"), 1}, {plain, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QProcess utility;
        utility.setProcessEnvironment(UtilityEnvironment());
        const QString shot = dir.filePath("shot.png");
        // Removes the picture of an earlier case, so that its existence below speaks for this run.
        QFile::remove(shot);
        utility.start(TARVEXU_BINARY, {"--screenshot", shot, c.file});
        // On a timeout the assertion leaves the test, and the QProcess destructor kills the child.
        ASSERT_TRUE(utility.waitForFinished(20000)) << "it does not hang";
        // Checked beside the exit code, which means nothing after a crash.
        EXPECT_EQ(utility.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(utility.exitCode(), c.status) << utility.readAllStandardError().toStdString();
        EXPECT_EQ(QFile::exists(shot), c.status == 0);
    }
}

// A screenshot run while this instance runs takes its picture and ends, and leaves
// this one where it is.
TEST_F(Shell, AScreenshotRunsApartFromARunningInstance) {
    QSignalSpy forward(frame, &CMainFrame::activatedBySecondStart);
    app.settings().setValue("Settings/Start-up Wait", 0);
    // The child reads the settings from disk, so the value has to be written out before it starts.
    app.settings().sync();
    QProcess shot;
    QProcessEnvironment env = UtilityEnvironment();
    // Points the child at this instance's settings, and so at the same instance name. With other
    // settings it could not find this instance at all, and the test would prove nothing.
    env.insert("XDG_CONFIG_HOME",
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    shot.setProcessEnvironment(env);
    const QString picture = dir.filePath("shot.png");
    shot.start(TARVEXU_BINARY, {"--screenshot", picture});
    // The event loop keeps running here, so a request to come forward would be received and
    // counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shot.state() == QProcess::NotRunning; }, 20000));
    const QString said = QString::fromLocal8Bit(shot.readAllStandardError());
    EXPECT_EQ(shot.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("TARVEXU: saved " + picture)) << said.toStdString();
    EXPECT_FALSE(QImage(picture).isNull()) << "a picture is in the file it names";
    EXPECT_EQ(forward.count(), 0) << "this instance was not asked forward";
    // Comes after the count has been read, because this call is itself a request to the running
    // instance.
    EXPECT_TRUE(SingleInstance::AskRunning(SingleInstance::NameFor(app.settings().fileName())))
        << "and is still the one a start finds";
}

// A start made while a screenshot run is in its start-up (held there, past the point
// where an instance claims its name) is not handed over to it: it runs.
TEST(ShellStart, AScreenshotRunIsNeverTheInstanceAStartHandsOverTo) {
    // Clears what earlier tests stored, as the fixture's SetUp does. The fixture itself is not
    // used because the screenshot run must start before this application does.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/Veltrane/TARVEX_48IO.conf");
    QSettings("Veltrane", "TARVEX_48IO").setValue("Settings/Start-up Wait", 0);
    QTemporaryDir dir;
    QProcess shot;
    // A machine without a card makes the start-up raise a message box, whose text on standard
    // error marks a known point to stop the process at.
    QProcessEnvironment env = UtilityEnvironment(TARVEX_NO_CARD_MACHINE);
    env.insert("XDG_CONFIG_HOME",
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    shot.setProcessEnvironment(env);
    const QString picture = dir.filePath("shot.png");
    shot.start(TARVEXU_BINARY, {"--screenshot", picture});
    // The no-card box is answered, and said, inside its start-up.
    QString said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each read empties the buffer and the message may arrive in pieces, so the output is
            // collected before it is searched.
            said += QString::fromLocal8Bit(shot.readAllStandardError());
            return said.contains("Confirm TARVEX Card Exist");
        },
        20000))
        << said.toStdString();
    // Freezes the process in the middle of its start-up, so the start below meets it there
    // whatever the timing. If an assertion fails before SIGCONT, the QProcess destructor still
    // ends it, since SIGKILL works on a stopped process.
    ASSERT_EQ(::kill(static_cast<pid_t>(shot.processId()), SIGSTOP), 0);
    {
        // The scope ends this application before the screenshot run goes on, so the two do not
        // overlap after that point.
        CTARVEX_48IOApp app;
        ASSERT_TRUE(app.InitInstance({"TARVEXU"})) << "this start runs";
        EXPECT_TRUE(app.frame()->isVisible());
    }
    // A stopped process cannot exit, so it has to be resumed before it is waited for.
    ASSERT_EQ(::kill(static_cast<pid_t>(shot.processId()), SIGCONT), 0);
    EXPECT_TRUE(shot.waitForFinished(20000));
    said += QString::fromLocal8Bit(shot.readAllStandardError());
    EXPECT_EQ(shot.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

// Without a display the screenshot goes to the file --screenshot names, else to
// TARVEXU-screenshot.png in the working folder.
TEST(ShellCommandLine, WithoutADisplayTheScreenshotGoesToTheFileNamed) {
    const struct {
        QStringList arguments;
        const char* written;
    } cases[] = {
        {{"--screenshot", "mine.png"}, "mine.png"},
        {{}, "TARVEXU-screenshot.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // A new folder for each case, so the picture of the first cannot turn up in the listing of
        // the second.
        QTemporaryDir home;
        // The path matches the XDG_CONFIG_HOME set below, which is how the child comes to read
        // this value.
        QSettings(home.filePath("config/Veltrane/TARVEX_48IO.conf"), QSettings::IniFormat)
            .setValue("Settings/Start-up Wait", 0);
        QProcessEnvironment env = UtilityEnvironment();
        // QT_QPA_PLATFORM goes too, since UtilityEnvironment sets it to "offscreen" and the
        // program would then not have to deal with the lack of a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        // No session bus: on the virtual display libdbus would try to launch one, and
        // leaks while it fails (which the sanitizer build reports as the program's).
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        QProcess utility;
        utility.setProcessEnvironment(env);
        // "mine.png" and the default name are both relative, so they land in this folder, where
        // the listing looks for them.
        utility.setWorkingDirectory(home.path());
        utility.start(TARVEXU_BINARY, c.arguments);
        ASSERT_TRUE(utility.waitForFinished(30000)) << "it does not hang";
        const QString said = QString::fromLocal8Bit(utility.readAllStandardError());
        EXPECT_EQ(utility.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QString("saving a screenshot of the panel to ") + c.written))
            << said.toStdString();
        // The whole list is compared, so a second picture under another name would fail as well.
        EXPECT_EQ(QDir(home.path()).entryList({"*.png"}), QStringList{c.written});
        EXPECT_FALSE(QImage(home.filePath(c.written)).isNull());
    }
}

// A screenshot that cannot be written fails at once, naming the file and why, and
// leaves nothing behind; it never blocks on a FIFO. Root plays a user without rights
// by dropping to uid 65534.
TEST(ShellCommandLine, AScreenshotFileThatCannotBeWrittenFailsSayingWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("locked"));
    // Mode 0555 lets others list and enter the folder but not create files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0555), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0600), 0);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Open to others, so that only "locked" keeps them out.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const struct {
        QStringList arguments;
        // 1 where the file cannot be written, 2 where the command line itself is incomplete.
        int status;
        QString said;
        // Set for the case that depends on permission bits. Root is not bound by them, so the
        // utility has to run as another user there.
        bool withoutRights = false;
    } cases[] = {
        {{"--screenshot", dir.filePath("missing/shot.png")},
         1,
         "cannot write " + dir.filePath("missing/shot.png") + ": No such file or directory"},
        {{"--screenshot", dir.filePath("locked/shot.png")},
         1,
         "cannot write " + dir.filePath("locked/shot.png") + ": Permission denied",
         true},
        {{"--screenshot", dir.filePath("shot")},
         1,
         "cannot write " + dir.filePath("shot") +
             ": its name has no suffix to pick an image format by"},
        {{"--screenshot", dir.filePath("shot.xyz")},
         1,
         "cannot write " + dir.filePath("shot.xyz") + ": no image format is named \"xyz\""},
        {{"--screenshot", dir.filePath("folder.png")},
         1,
         "cannot write " + dir.filePath("folder.png") + ": it is a folder"},
        {{"--screenshot", dir.filePath("fifo.png")},
         1,
         "cannot write " + dir.filePath("fifo.png") + ": not a regular file"},
        {{"--screenshot"}, 2, "--screenshot needs a FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        QProcess utility;
        utility.setProcessEnvironment(UtilityEnvironment());
        // Any other user is already refused by mode 0555, and could not change its uid anyway.
        if (c.withoutRights && ::geteuid() == 0) {
            // A build inside a folder closed to others (a checkout in a private
            // temporary folder, say) cannot be run as that user: nothing to show then.
            const auto runs = unprivileged::Run(
                [] { return std::string(::access(TARVEXU_BINARY, X_OK) == 0 ? "yes" : "no"); });
            if (runs != "yes") {
                std::printf("not shown: %s cannot run as uid 65534 here\n", TARVEXU_BINARY);
                continue;
            }
            // Runs in the child between fork and exec. The order is needed: once the uid is
            // dropped, the process may no longer change its groups. Status 99 differs from the
            // expected 1 and 2, so a failed drop shows up as a failure of the case.
            utility.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                    ::setresuid(65534, 65534, 65534) != 0)
                    ::_exit(99);
            });
        }
        utility.start(TARVEXU_BINARY, c.arguments);
        ASSERT_TRUE(utility.waitForFinished(20000)) << "it does not hang";
        const QString said = QString::fromLocal8Bit(utility.readAllStandardError());
        EXPECT_EQ(utility.exitCode(), c.status) << said.toStdString();
        EXPECT_TRUE(said.contains("TARVEXU: " + c.said)) << said.toStdString();
        EXPECT_FALSE(said.contains("TARVEXU: saved")) << said.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
        << "nothing is left behind";
}

// Without XDG_RUNTIME_DIR Qt finds the runtime folder it looks in while it starts in
// the instance's private folder, and says nothing of it; the simulator's shared state
// stays where it goes without the variable.
TEST(ShellStart, WithoutARuntimeFolderOnlyTheProgramSpeaks) {
    QTemporaryDir home;
    QProcess utility;
    // Built from the plain system environment because UtilityEnvironment asks for private
    // simulator state, and this test is about the shared one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without XDG_CACHE_HOME and XDG_CONFIG_HOME their folders fall back to places under HOME,
    // which is the temporary folder. That is why ".cache" is looked for there at the end.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        env.remove(name);
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_SIM", TARVEX_DEMO_MACHINE);
    env.insert("TARVEX_SIM_STATE", "shared");
    utility.setProcessEnvironment(env);
    utility.start(TARVEXU_BINARY, {"--screenshot", home.filePath("shot.png")});
    ASSERT_TRUE(utility.waitForFinished(20000)) << "it does not hang";
    const QString said = QString::fromLocal8Bit(utility.readAllStandardError());
    EXPECT_EQ(utility.exitCode(), 0) << said.toStdString();
    // Qt's own warning about a missing runtime folder names both the variable and QStandardPaths,
    // so neither may appear.
    EXPECT_FALSE(said.contains("XDG_RUNTIME_DIR")) << said.toStdString();
    EXPECT_FALSE(said.contains("QStandardPaths")) << said.toStdString();
    // Shows that the output was captured and the run got to its end, so the two absences above
    // mean something.
    EXPECT_TRUE(said.contains("TARVEXU: saved")) << said.toStdString();
    EXPECT_FALSE(QDir(home.filePath(".cache")).entryList({"tarvex-sim-*"}).isEmpty())
        << "the shared state is in the cache folder";
}

// The proposed name has no dot; the dialogs list such files.
TEST_F(Shell, TheFileDialogsListFilesWithoutADot) {
    for (const char* name : {"TARVEX_48IO", "log.txt"}) {
        // Opening for writing is enough to create the file, and the destructor closes it.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (Qt::Key key : {Qt::Key_O, Qt::Key_S}) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QStringList listed;
        WithModal([this, key] { QTest::keyClick(frame, key, Qt::ControlModifier); },
                  [&](QWidget* modal) {
                      auto* dialog = qobject_cast<QFileDialog*>(modal);
                      ASSERT_NE(dialog, nullptr);
                      dialog->setDirectory(dir.path());
                      // "listView" is the object name Qt's own file dialog gives its list. A
                      // native dialog would not have it.
                      auto* view = dialog->findChild<QAbstractItemView*>("listView");
                      ASSERT_NE(view, nullptr);
                      (void)QTest::qWaitFor(
                          [&] {
                              // The dialog's model reads the folder in the background, so the rows
                              // are collected afresh on each try until both files are there or 3
                              // seconds have passed.
                              listed.clear();
                              const QModelIndex root = view->rootIndex();
                              for (int r = 0; r < view->model()->rowCount(root); ++r)
                                  listed << view->model()->index(r, 0, root).data().toString();
                              return listed.size() >= 2;
                          },
                          3000);
                      EXPECT_EQ(dialog->selectedNameFilter(), "All Files (*)");
                      // Cancelled, so neither command opens or writes anything and WithModal can
                      // return.
                      static_cast<QDialog*>(dialog)->reject();
                  });
        // The view's order is not under test. Sorting by code point puts the capital T before the
        // small l.
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"TARVEX_48IO", "log.txt"})) << key;
    }
}

// The items of menu 310 have no prompt: the first pane is empty while a menu is open
// and says "Ready" again once it closes.
TEST_F(Shell, TheMessagePaneIsEmptyWhileAMenuIsBrowsed) {
    auto* pane = frame->findChild<QLabel*>("messagePane");
    ASSERT_NE(pane, nullptr);
    QMenuBar* bar = frame->menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        // "&Driver" is a plain action on the bar and has no menu to open.
        if (menu == nullptr) continue;
        SCOPED_TRACE(top->text().toStdString());
        // actionGeometry is in the bar's own coordinates, which is what mouseClick on the bar
        // expects.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        EXPECT_EQ(pane->text(), "");
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            // The pointer passes over each item, disabled ones included, as highlighting an item
            // is the moment a prompt would appear.
            QTest::mouseMove(menu, menu->actionGeometry(item).center());
            EXPECT_EQ(pane->text(), "") << item->text().toStdString();
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
        // Escape may close the menu and leave its title active on the bar. A second Escape then
        // ends the browsing, without which "Ready" need not be back yet.
        if (bar->activeAction() != nullptr) QTest::keyClick(bar, Qt::Key_Escape);
        EXPECT_EQ(pane->text(), "Ready");
    }
}

// A start made while this one is still in its start-up (here: a view whose initial
// update runs the second start to its end, as the panel's wait holds the window
// thread) ends, and this one comes forward once it shows.
class SecondStartDuringStartUp : public FormView {
  public:
    using FormView::FormView;
    void OnInitialUpdate() override {
        FormView::OnInitialUpdate();
        // Ctrl+N runs the initial update again, so the flag limits the second start to the first
        // call. It is set before the start, so a nested call cannot launch another.
        if (started) return;
        started = true;
        // Does not return until the second start is over, so this instance is held inside
        // InitInstance meanwhile.
        ended = secondstart::RunSecondStart(second);
    }
    QProcess second;
    bool started = false;
    bool ended = false;
};

TEST(ShellStart, ASecondStartDuringTheStartUpEndsAndThisOneComesForward) {
    // Borrowed: the view is created with the frame as its parent, and the pointer is valid as long
    // as app lives.
    SecondStartDuringStartUp* view = nullptr;
    CTARVEX_48IOApp app(
        [&view](QWidget* frame) { return view = new SecondStartDuringStartUp(frame); });
    ASSERT_TRUE(app.InitInstance({"TARVEXU"}));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ended) << "the second start ended during this one's start-up";
    EXPECT_EQ(view->second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(view->second.exitCode(), 0);
    // Connected only after InitInstance has returned, yet one signal is still expected: the
    // request made during the start-up is kept and carried out once the event loop runs.
    QSignalSpy forward(app.frame(), &CMainFrame::activatedBySecondStart);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() == 1; }, 3000));
}

}  // namespace
