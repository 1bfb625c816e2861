// SPDX-License-Identifier: MIT
// CCButton on real widgets: which frame each state shows, the latch, and when the
// face and the lamp are built again.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "cc_button.h"
#include "cc_button_style.h"

namespace {

// Drives a CCButton in a real window by mouse events and by setting its fields, then reads back
// the frame it last painted and how often its face and lamp were built. The window owns the
// button. A change may take effect only at the next paint, so the tests repaint before they read a
// counter. Counters are compared with a value taken earlier in the same test, since showing the
// window may already have painted.
class Button : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(200, 100);
        button = new CCButton(&window);
        button->setGeometry(10, 10, 25, 31);
        button->setText("2");
        button->SetStyle(&style);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Clicks go through the window, so that they reach the button as a user's would.
    QPoint Centre() const { return button->geometry().center(); }

    // repaint() paints before it returns, where update() would only queue a paint, so lastFrame()
    // belongs to the state just set.
    int Shown() {
        button->repaint();
        return button->lastFrame();
    }

    // Declared before the window, so it is destroyed after the window and the button in it.
    CCButtonStyle style;
    QWidget window;
    CCButton* button = nullptr;
};

TEST_F(Button, FramesFollowTheState) {
    EXPECT_EQ(Shown(), 1) << "normal";
    button->m_bLit = true;
    EXPECT_EQ(Shown(), 2) << "lit";
    button->setEnabled(false);
    EXPECT_EQ(Shown(), 0) << "disabled outranks lit";
    button->setEnabled(true);
    EXPECT_EQ(Shown(), 2) << "lit again once enabled";
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, Centre());
    EXPECT_EQ(Shown(), 3) << "pressed outranks lit";
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, Centre());
    EXPECT_EQ(Shown(), 2);
}

TEST_F(Button, LatchLightsOnReleaseEvenOutside) {
    button->m_bLatchOnClick = true;
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // Recorded inside the signal, because a check after the click could not tell whether the lamp
    // was lit before or after it.
    bool litWhenClicked = false;
    QObject::connect(button, &QAbstractButton::clicked,
                     [this, &litWhenClicked] { litWhenClicked = button->m_bLit; });
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, Centre());
    // The button covers x 10 to 34 and y 10 to 40, so this point is outside it. Qt still sends the
    // release to the widget that took the press.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_TRUE(button->m_bLit);
    EXPECT_EQ(clicks.count(), 0) << "released outside: no click";
    button->m_bLit = false;
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, Centre());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(litWhenClicked) << "lit before the click is reported";
}

TEST_F(Button, FaceIsRebuiltOnlyWhenSomethingChanged) {
    Shown();
    const int builds = button->faceBuilds();
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds) << "an ordinary repaint is one copy";
    button->setText("2");
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds) << "the same caption";
    button->setText("3");
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds + 1) << "a new caption";

    LampParams p = style.GetParams();
    p.ringFraction = 0.3;
    style.SetParams(p);
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds + 1) << "SetParams alone marks no control";
    const int renders = style.renderCount();
    button->SetStyle(nullptr);
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds + 1) << "a null style changes nothing";
    // Setting the same style again marks the button for a rebuild, and the ring change made above
    // is rendered then.
    button->SetStyle(&style);
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds + 2);
    EXPECT_EQ(style.renderCount(), renders + 1) << "the lamp is rendered again at the rebuild";
    button->resize(30, 31);
    Shown();
    EXPECT_EQ(button->faceBuilds(), builds + 3) << "a new size";
}

TEST_F(Button, SixButtonsShareOneRenderedLamp) {
    std::vector<CCButton*> six{button};
    for (int i = 1; i < 6; ++i) {
        auto* b = new CCButton(&window);
        b->setGeometry(10 + 30 * i, 10, 25, 31);
        b->setText(QString::number(i));
        // A child added to a window already shown stays hidden until show(), and repaint() does
        // nothing on a hidden widget.
        b->show();
        six.push_back(b);
    }
    style.SetParams(style.GetParams());
    const int renders = style.renderCount();
    // All six are marked before they are painted, so one render has to serve them all; one per
    // button would add six.
    for (CCButton* b : six) b->SetStyle(&style);
    for (CCButton* b : six) b->repaint();
    EXPECT_EQ(style.renderCount(), renders + 1);
}

}  // namespace
