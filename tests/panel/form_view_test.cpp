// SPDX-License-Identifier: MIT
// The I/O panel as a technician uses it: the utility on simulated machines, every
// click through the window. Each scenario runs in a process of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "dialog_units.h"
#include "main_frame.h"
#include "panel_form.h"
#include "panel_state.h"
#include "simulator.h"
#include "support/second_start.h"
#include "tarvex_48io.h"
#include "tarvex_app.h"

namespace {

// Runs the whole utility on a simulated machine and checks what the window shows against the
// simulator's registers. Start picks the machine through the environment, answers a message box if
// one appears, and fills in view and frame, so it has to come first in each test. Clicks are sent
// to the frame's native window and find their widget by position, as a real mouse would. Results
// are read back from the log list, the controls and tarvexsim::Machine.
class Panel : public ::testing::Test {
  protected:
    // Starts the utility on a machine file; a message box is answered, after
    // `whileBoxUp` has run.
    void Start(const std::string& machine, const std::function<void()>& whileBoxUp = {}) {
        ::setenv("TARVEX_SIM", machine.c_str(), 1);
        ::setenv("TARVEX_SIM_STATE", "private", 1);
        QCoreApplication::setOrganizationName("Veltrane");
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // out before InitInstance runs.
        QSettings("Veltrane", "TARVEX_48IO").setValue("Settings/Start-up Wait", 0);
        // Queued before InitInstance, because a modal box keeps that call from returning until it
        // is closed; the timer fires in the box's own event loop. The callback is copied into the
        // lambda, which may run after the argument is gone. With no box within a second, the box
        // fields keep their initial values.
        QTimer::singleShot(0, [this, whileBoxUp] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; },
                                1000)) {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box != nullptr) {
                    boxText = box->text();
                    boxCaption = box->windowTitle();
                    boxIcon = box->icon();
                    // The box is still open here and InitInstance has not returned, so view and
                    // frame are still null.
                    if (whileBoxUp) whileBoxUp();
                    box->accept();
                }
            }
        });
        ASSERT_TRUE(app.InitInstance({"TARVEXU"}));
        view = static_cast<CTARVEX_48IO*>(app.view());
        frame = app.frame();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    // The macro must expand to a string literal, as it is joined with "/" at compile time.
    static std::string Cardlib(const char* name) {
        return std::string(TARVEX_CARDLIB_MACHINES "/") + name;
    }

    // A null point stands for the widget's centre, so its corner (0, 0) cannot be asked for.
    QPoint InFrame(QWidget* w, QPoint at = {}) const {
        return w->mapTo(frame, at.isNull() ? w->rect().center() : at);
    }
    void Click(QWidget* w) {
        // Sent to the window and not to the widget, so Qt does the hit test and a control covered
        // by another one would not get the click.
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(w));
    }

    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < view->m_listLog->count(); ++i)
            lines << view->m_listLog->item(i)->text();
        return lines;
    }
    // Bits 0 to 7 have the control IDs 1002 to 1009.
    QCheckBox* Bit(int i) const { return static_cast<QCheckBox*>(view->Control(1002 + i)); }

    // The factory creates the view type that Start casts app.view() to; the two have to stay in
    // step.
    CTARVEX_48IOApp app{[](QWidget* f) { return new CTARVEX_48IO(f); }};
    CTARVEX_48IO* view = nullptr;
    CMainFrame* frame = nullptr;
    QString boxText, boxCaption;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
};

TEST_F(Panel, StartUpWithACard) {
    Start(Cardlib("one_card.toml"));  // one 0101 card, ID 2
    EXPECT_EQ(
        Lines(),
        (QStringList{"Veltrane Technologies CO. LTD.", "TARVEX Card found on the system.",
                     "Selected IO Port 1 ( J6 ).", "[ Port 1 ]- Set IO mode to output mode."}));
    EXPECT_EQ(view->m_sel.m_nCard, 2);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(view->m_btnCard[n]->isEnabled(), n == 2) << n;
    EXPECT_TRUE(view->m_btnCard[2]->m_bLit);
    EXPECT_TRUE(view->m_btnConn1->m_bLit && view->m_btnConn1->isEnabled() &&
                view->m_btnConn2->isEnabled());
    EXPECT_FALSE(view->m_btnConn2->m_bLit);
    EXPECT_EQ(view->m_grpPort->title(), "Digital IO Port 1 ( J6 )");
    EXPECT_TRUE(view->m_rdoOutput->isChecked());
    EXPECT_FALSE(view->m_rdoInput->isChecked());
    EXPECT_TRUE(view->m_rdoPortA->isChecked());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Bit(i)->isEnabled());
    EXPECT_TRUE(view->m_btnWrite->isEnabled());
    EXPECT_FALSE(view->m_btnRead->isEnabled());
    EXPECT_EQ(view->m_editWrite->text(), "00");
    // Card takes a position in the machine, not a card ID: the card with ID 2 is Card(0) here.
    EXPECT_EQ(tarvexsim::Machine::Active()->Card(0).direction, 0xF0)
        << "register 6 rewritten for connector 1 output, the ID bits the card's";
}

TEST_F(Panel, TheFormIsTemplate101InDialogUnits) {
    Start(Cardlib("one_card.toml"));
    const DialogTemplate& form = PanelFormTemplate();
    const BaseUnits units = BaseUnitsOf(view->font());
    EXPECT_EQ(view->size(), DluToPixels(QRect(0, 0, form.width, form.height), units).size());
    // The three etched frames of the dialog-modal frame style have their raised frame
    // as a widget of its own under them, in the outer three pixels of their rectangle.
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Index of the next child widget. It runs ahead of the control index by one for each modal
    // frame passed, so the test also pins the order in which the children are created.
    qsizetype next = 0;
    int modalFrames = 0;
    for (size_t i = 0; i < form.controls.size(); ++i) {
        const DialogControl& c = form.controls[i];
        QRect window = DluToPixels(QRect(c.x, c.y, c.width, c.height), units);
        if ((c.exStyle & kExDlgModalFrame) != 0) {
            ++modalFrames;
            ASSERT_LT(next, children.size());
            EXPECT_EQ(children[next]->geometry(), window) << "the frame of control " << i;
            // The frame widget covers the full rectangle, so it must let mouse events through.
            EXPECT_TRUE(children[next]->testAttribute(Qt::WA_TransparentForMouseEvents));
            ++next;
            // The control itself lies three pixels further in on each side, so a 40 by 20
            // rectangle leaves 34 by 14 for it.
            window.adjust(3, 3, -3, -3);
        }
        ASSERT_LT(next, children.size());
        QWidget* control = children[next++];
        EXPECT_EQ(control->geometry(), window) << "control " << i;
        // An ID of -1 does not identify a control, so there is nothing to look up.
        if (c.id != -1) {
            EXPECT_EQ(view->Control(c.id), control) << "control " << c.id;
        }
    }
    EXPECT_EQ(next, children.size()) << "nothing else";
    EXPECT_EQ(modalFrames, 3);
    const struct {
        QWidget* member;
        std::type_index type;
    } members[] = {
        {view->m_btnCard[0], typeid(CCButton)},  {view->m_btnConn2, typeid(CCButton)},
        {view->m_rdoOutput, typeid(PlainRadio)}, {view->m_rdoPortC, typeid(PlainRadio)},
        {view->m_listLog, typeid(ListBox)},      {view->m_grpPort, typeid(QGroupBox)},
        {view->BitBox(7), typeid(QCheckBox)},    {view->m_editWrite, typeid(QLineEdit)},
    };
    // typeid on the dereferenced pointer gives the dynamic type, so a base class or a further
    // derived class in place of the expected one fails.
    for (const auto& m : members)
        EXPECT_EQ(std::type_index(typeid(*m.member)), m.type) << m.type.name();
}

TEST_F(Panel, StartUpWithoutACard) {
    Start(Cardlib("unassigned.toml"));
    EXPECT_EQ(boxText, "No TARVEX card found on system ! ");
    EXPECT_EQ(boxCaption, "Confirm TARVEX Card Exist");
    EXPECT_EQ(boxIcon, QMessageBox::Critical);
    EXPECT_EQ(Lines(),
              (QStringList{"Veltrane Technologies CO. LTD.", "No TARVEX card found on system !"}));
    for (CCButton* b : {view->m_btnCard[0], view->m_btnCard[1], view->m_btnCard[2],
                        view->m_btnCard[3], view->m_btnConn1, view->m_btnConn2})
        EXPECT_FALSE(b->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{
             view->m_btnRead, view->m_btnWrite, view->m_rdoOutput, view->m_rdoInput,
             view->m_rdoPortA, view->m_rdoPortB, view->m_rdoPortC})
        EXPECT_FALSE(w->isEnabled());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Bit(i)->isEnabled());
}

TEST_F(Panel, CardSelectionRestoresWhatTheCardHadAndClearsTheList) {
    Start(Cardlib("both_kinds.toml"));  // IDs 0 and 1; 1 is selected
    Click(view->m_btnConn2);
    EXPECT_EQ(Lines(), (QStringList{"Selected IO Port 2 ( J8 ).",
                                    "[ Port 2 ]- Set IO mode to input mode."}));
    // Port B is chosen on card 1 before leaving it, so that coming back has something other than
    // port A to restore.
    Click(view->m_rdoPortB);
    EXPECT_TRUE(view->m_rdoPortB->isChecked());
    Click(view->m_btnCard[0]);
    EXPECT_EQ(Lines(), (QStringList{"Selected IO Port 1 ( J6 ).",
                                    "[ Port 1 ]- Set IO mode to output mode."}));
    EXPECT_TRUE(view->m_btnCard[0]->m_bLit);
    EXPECT_FALSE(view->m_btnCard[1]->m_bLit);
    EXPECT_EQ(view->m_editWrite->text(), "00");
    EXPECT_EQ(view->m_editRead->text(), "");
    Click(view->m_btnCard[1]);
    EXPECT_EQ(Lines(), (QStringList{"Selected IO Port 2 ( J8 ).",
                                    "[ Port 2 ]- Set IO mode to input mode."}));
    EXPECT_TRUE(view->m_rdoInput->isChecked());
    EXPECT_TRUE(view->m_rdoPortB->isChecked()) << "the port last used on that connector";
    EXPECT_EQ(view->m_grpPort->title(), "Digital IO Port 2 ( J8 )");
    EXPECT_EQ(tarvexsim::Machine::Active()->Card(0).direction & 0x70, 0x70) << "J8 an input again";
    Click(view->m_btnConn2);
    EXPECT_EQ(Lines().size(), 2) << "selecting a connector again clears the list";
}

TEST_F(Panel, BitBoxesAndTheWriteField) {
    Start(Cardlib("one_card.toml"));
    // Bit 3 alone is 1 << 3, or 0x08, and the click sends it at once, without the Write button.
    Click(Bit(3));
    EXPECT_EQ(Lines().last(), "[ Port 1 ]-[ 1PA ] - output data  0x08");
    EXPECT_EQ(view->m_editWrite->text(), "08");
    EXPECT_EQ(tarvexsim::Machine::Active()->Card(0).latches[0], 0x08);
    // 0x1FF needs nine bits; the low eight, 0xFF, go out and tick all the boxes, while the field
    // keeps the text as typed.
    view->m_editWrite->setText("1FF");
    Click(view->m_btnWrite);
    EXPECT_EQ(Lines().last(), "[ Port 1 ]-[ 1PA ] - output data  0xFF");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Bit(i)->isChecked()) << i;
    EXPECT_EQ(view->m_editWrite->text(), "1FF");
}

TEST_F(Panel, ReadThroughTheLoopbackCable) {
    Start(TARVEX_DEMO_MACHINE);  // card 2 has a cable between J6 and J8
    view->m_editWrite->setText("5a");
    Click(view->m_btnWrite);
    // The value was written on J6, so connector 2 has to be selected to read it back over the
    // cable at J8. It comes back in capitals although it was typed as 5a.
    Click(view->m_btnConn2);
    EXPECT_TRUE(view->m_rdoInput->isChecked());
    Click(view->m_btnRead);
    EXPECT_EQ(view->m_editRead->text(), "5A");
    EXPECT_EQ(Lines().last(), "[ Port 2 ]-[ 2PA ] - input data  0x5A");
}

TEST_F(Panel, ADoubleClickOnTheListEmptiesIt) {
    Start(Cardlib("one_card.toml"));
    ASSERT_GT(view->m_listLog->count(), 0);
    QWidget* list = view->m_listLog->viewport();
    // The point is three pixels above the lower edge of the list, away from the first entries.
    QTest::mouseDClick(frame->windowHandle(), Qt::LeftButton, {},
                       InFrame(list, QPoint(list->width() / 2, list->height() - 3)));
    EXPECT_EQ(view->m_listLog->count(), 0);
}

// Whenever the panel selects a card, exactly that card's selector is lit: after each
// start-up (Ctrl+N, Ctrl+O) and after a selection by mouse or by keyboard.
TEST_F(Panel, OnlyTheSelectedCardsSelectorIsLit) {
    Start(Cardlib("both_kinds.toml"));  // IDs 0 and 1; 1 is selected
    // Has to outlive the steps, because its destructor deletes the file that Ctrl+O opens.
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    {
        // The inner scope closes the file, which flushes its text before the application reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes");
    }
    // The button is looked up through view when the step runs, not when the table is built.
    const auto press = [this](int card) {
        return [this, card] {
            view->m_btnCard[card]->setFocus();
            QTest::keyClick(view->m_btnCard[card], Qt::Key_Space);
        };
    };
    const auto open = [this, file] {
        // Queued before the key press, since the modal file dialog would hold up keyClick until
        // something closes it.
        QTimer::singleShot(0, [file] {
            (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; },
                                  2000);
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(file);
                // accept is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    };
    // The order matters, as each step starts from the state the last one left. Card 0 is selected
    // before each restart, so finding card 1 lit afterwards shows a real change.
    const struct {
        const char* step;
        std::function<void()> act;
        int card;
    } steps[] = {
        {"start-up", [] {}, 1},
        {"mouse on 0", [this] { Click(view->m_btnCard[0]); }, 0},
        {"Ctrl+N", [this] { QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier); }, 1},
        {"Space on 0", press(0), 0},
        {"Ctrl+O", open, 1},
        {"Space on 0 again", press(0), 0},
        {"Space on 1", press(1), 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(view->m_sel.m_nCard, s.card);
        for (int n = 0; n < 4; ++n) {
            CCButton* b = view->m_btnCard[n];
            EXPECT_EQ(b->m_bLit, n == s.card) << "selector " << n;
            (void)b->grab();
            // Frame 2 is the lit picture, 1 an enabled button that is not lit, 0 a disabled one.
            EXPECT_EQ(b->lastFrame(), n == s.card ? 2 : b->isEnabled() ? 1 : 0) << "selector " << n;
        }
    }
}

// A second start while the no-card box is up ends; this one comes forward once its
// frame shows.
TEST_F(Panel, ASecondStartWhileTheNoCardBoxIsUpEndsAndThisOneComesForward) {
    const std::string machine = Cardlib("unassigned.toml");
    QProcess second;
    // Both start opposite to the expected result, so the test fails if the callback does not run.
    bool ended = false, frameShown = true;
    Start(machine, [&] {
        ended = secondstart::RunSecondStart(second);
        // Asks app for the frame because the member is set after InitInstance returns, and this
        // runs inside it.
        frameShown = app.frame()->isVisible();
    });
    EXPECT_EQ(boxText, "No TARVEX card found on system ! ");
    EXPECT_TRUE(ended);
    EXPECT_FALSE(frameShown);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The spy counts signals emitted after it is built; the wait then runs the event loop until
    // the count is one or three seconds have passed.
    QSignalSpy forward(frame, &CMainFrame::activatedBySecondStart);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() == 1; }, 3000));
    EXPECT_TRUE(frame->isVisible());
}

}  // namespace
