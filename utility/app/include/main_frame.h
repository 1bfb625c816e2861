// SPDX-License-Identifier: MIT
// The main frame: fixed-size window with menu 310, an empty toolbar band, the status
// bar and the accelerator table, routing commands to whoever handles them.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <map>
#include <memory>

class QAbstractNativeEventFilter;

// Where ActivateFrame puts the frame's outer rectangle: 414 x 527 on displays 767
// pixels tall or less, otherwise the fitted outer size; centred by integer division
// (truncating toward zero).
QRect FramePlacement(int screenWidth, int screenHeight, int displayHeight, QSize fitted);

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    CMainFrame();
    ~CMainFrame() override;

    // A command's handler; a command without one is shown disabled in the menu, and
    // its keys do nothing.
    void SetHandler(int command, std::function<void()> handler);
    bool Handles(int command) const { return handlers_.count(command) != 0; }
    void RunCommand(int command);

    // Sizes and centres the frame, then shows it.
    void ActivateFrame();

    QLabel* messagePane() const { return messagePane_; }

  signals:
    // Another start of the program found this one and asked for it.
    void activatedBySecondStart();

  public slots:
    // Restores the frame when minimised and brings its last active window forward;
    // before the frame first shows, once it shows.
    void BringForward();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildMenu();
    // As the framework enables commands: an item whose command nobody handles is
    // disabled.
    void UpdateMenuStates();
    void BuildStatusBar();
    void UpdateIndicators();

    std::map<int, std::function<void()>> handlers_;
    QLabel* messagePane_ = nullptr;
    int openMenus_ = 0;
    bool forwardWhenShown_ = false;  // a second start asked before the frame showed
    // Ends the program when another client destroys the frame's window.
    std::unique_ptr<QAbstractNativeEventFilter> destroyFilter_;
};
