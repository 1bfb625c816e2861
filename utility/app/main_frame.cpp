// SPDX-License-Identifier: MIT
#include "main_frame.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>

#include "resources.h"
#include "window_buttons.h"
#include "window_frame.h"

#if defined(TARVEXU_HAVE_X11)
#include <X11/XKBlib.h>
#include <xcb/xcb.h>
#endif

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The Caps Lock and Num Lock states, where the platform tells them: X11 through
// its keyboard extension. Qt has no portable way.
bool ReadLockStates(bool& caps, bool& num) {
#if defined(TARVEXU_HAVE_X11)
    if (QGuiApplication::platformName() != "xcb") return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) return false;
    const auto lit = [display](const char* name) {
        Bool on = False;
        const Atom atom = XInternAtom(display, name, False);
        return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    caps = lit("Caps Lock");
    num = lit("Num Lock");
    return true;
#else
    (void)caps;
    (void)num;
    return false;
#endif
}

// The status bar's panes: the indicators keep their width at the right end, and the
// first pane takes what they leave (395 pixels by default), so that they stay inside
// however narrow the frame is.
class StatusPanes : public QWidget {
  public:
    using QWidget::QWidget;
    void Set(QLabel* first, QList<QLabel*> indicators) {
        first_ = first;
        indicators_ = std::move(indicators);
        resize(kFirstPaneWidth + IndicatorsWidth(), height());
        Place();
    }
    QSize minimumSizeHint() const override { return {IndicatorsWidth(), minimumHeight()}; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Place();
    }

  private:
    static constexpr int kFirstPaneWidth = 395;
    static constexpr int kGap = 2;

    int IndicatorsWidth() const {
        int width = 0;
        for (const QLabel* pane : indicators_) width += kGap + pane->width();
        return width;
    }
    void Place() {
        if (first_ == nullptr) return;
        int x = width();
        for (auto it = indicators_.rbegin(); it != indicators_.rend(); ++it) {
            x -= (*it)->width();
            (*it)->setGeometry(x, 0, (*it)->width(), height());
            x -= kGap;
        }
        first_->setGeometry(0, 0, std::max(0, x), height());
    }

    QLabel* first_ = nullptr;
    QList<QLabel*> indicators_;
};

#if defined(TARVEXU_HAVE_X11)
// Qt takes no notice when another client destroys one of its windows: the frame would
// stay "shown" without a window, and the instance would go on answering second starts.
// The X server's notice of it ends the program.
class ForeignDestroyFilter : public QAbstractNativeEventFilter {
  public:
    explicit ForeignDestroyFilter(const QWidget* frame) : frame_(frame) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        const WId window = frame_->internalWinId();
        if (window == 0 || destroyed->window != window || !frame_->isVisible()) return false;
        std::fprintf(stderr, "TARVEXU: another program destroyed the main window; ending\n");
        QCoreApplication::exit(1);
        return true;
    }

  private:
    const QWidget* frame_;
};
#endif

}  // namespace

QRect FramePlacement(int screenWidth, int screenHeight, int displayHeight, QSize fitted) {
    const QSize size = displayHeight <= 767 ? QSize(414, 527) : fitted;
    return QRect((screenWidth - size.width()) / 2, (screenHeight - size.height()) / 2, size.width(),
                 size.height());
}

CMainFrame::CMainFrame() {
    // A caption with system menu and minimise box; no maximise box and no sizing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(res::TemplateFields().value(0));  // "TARVEXU V1.1", never changed
    setWindowIcon(res::AppIcon());
    BuildMenu();

    auto* toolbar = new QToolBar(this);  // a band without buttons
    toolbar->setObjectName("toolbar");
    toolbar->setMovable(false);
    toolbar->setFixedHeight(6);
    addToolBar(Qt::TopToolBarArea, toolbar);

    BuildStatusBar();
#if defined(TARVEXU_HAVE_X11)
    destroyFilter_ = std::make_unique<ForeignDestroyFilter>(this);
    qApp->installNativeEventFilter(destroyFilter_.get());
#endif
    for (const res::Accelerator& a : res::Accelerators()) {
        auto* action = new QAction(this);
        action->setShortcut(res::Keys(a));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
                [this, command = a.command] { RunCommand(command); });
        addAction(action);
    }
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenu() {
    for (const res::MenuItem& top : res::MainMenu()) {
        if (top.items.empty()) {
            // "Driver" and "Option": entries with no command, which do nothing.
            menuBar()->addAction(Text(top.text));
            continue;
        }
        QMenu* menu = menuBar()->addMenu(Text(top.text));
        for (const res::MenuItem& item : top.items) {
            if (item.text.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(Text(item.text));
            action->setData(item.command);
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { RunCommand(command); });
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuStates);
        // The items of menu 310 have no prompt: while a menu is open the message pane
        // shows none, and the idle message once it closes.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            ++openMenus_;
            messagePane_->clear();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (--openMenus_ == 0) messagePane_->setText(res::String(res::AFX_IDS_IDLEMESSAGE));
        });
    }
    UpdateMenuStates();
}

void CMainFrame::UpdateMenuStates() {
    for (QAction* top : menuBar()->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* action : top->menu()->actions())
            if (!action->isSeparator()) action->setEnabled(Handles(action->data().toInt()));
    }
}

void CMainFrame::BuildStatusBar() {
    // "Ready" in a bordered first pane, then the CAP and NUM indicators.
    auto* panes = new StatusPanes(this);
    panes->setObjectName("statusPanes");
    const int height = fontMetrics().height() + 6;
    panes->setFixedHeight(height);
    messagePane_ = new QLabel(res::String(res::AFX_IDS_IDLEMESSAGE), panes);
    messagePane_->setObjectName("messagePane");
    messagePane_->setFrameShape(QFrame::Panel);
    messagePane_->setFrameShadow(QFrame::Sunken);
    QList<QLabel*> indicators;
    for (int id : {res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM}) {
        auto* pane = new QLabel(panes);
        pane->setObjectName(id == res::ID_INDICATOR_CAPS ? "capsPane" : "numPane");
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFixedWidth(fontMetrics().horizontalAdvance(res::String(id)) + 8);
        indicators.append(pane);
    }
    panes->Set(messagePane_, indicators);
    statusBar()->addWidget(panes, 1);
    statusBar()->setSizeGripEnabled(false);

    // The indicators show their text while the lock is on, and stay blank where the
    // platform does not tell.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    poll->start(250);
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators() {
    bool caps = false, num = false;
    const bool known = ReadLockStates(caps, num);
    if (auto* pane = findChild<QLabel*>("capsPane"))
        pane->setText(known && caps ? res::String(res::ID_INDICATOR_CAPS) : QString());
    if (auto* pane = findChild<QLabel*>("numPane"))
        pane->setText(known && num ? res::String(res::ID_INDICATOR_NUM) : QString());
}

void CMainFrame::SetHandler(int command, std::function<void()> handler) {
    handlers_[command] = std::move(handler);
    UpdateMenuStates();
}

void CMainFrame::RunCommand(int command) {
    const auto it = handlers_.find(command);
    if (it != handlers_.end()) it->second();
}

void CMainFrame::ActivateFrame() {
    // The placement is of the outer rectangle: the client area and the window
    // manager's frame, which is asked for before the frame first shows. The frame is
    // fixed in size first: a window manager gives a window it may not resize less
    // frame (no sizing handle), and it is told the caption's buttons before it is asked.
    setFixedSize(size());
    AskForCaptionButtons(this, CaptionButtons::MinimiseAndClose);
    const QMargins frame = FrameMargins(this);
    const QSize fitted = size().grownBy(frame);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QRect place(QPoint(0, 0), fitted);
    if (screen != nullptr) {
        const QRect desk = screen->geometry();
        place = FramePlacement(desk.width(), desk.height(), desk.height(), fitted)
                    .translated(desk.topLeft());
    }
    setFixedSize(place.size().shrunkBy(frame));
    PlaceOuter(this, place, frame);
    show();
}

void CMainFrame::BringForward() {
    QWidget* popup = QApplication::activeModalWidget();
    if (!isVisible()) {
        // Still in the start-up: the frame comes forward once it shows, and a box the
        // start-up shows meanwhile comes forward now.
        forwardWhenShown_ = true;
        if (popup != nullptr) {
            popup->raise();
            popup->activateWindow();
        }
        return;
    }
    if (isMinimized()) showNormal();
    QWidget* target = popup != nullptr ? popup : this;
    target->raise();
    target->activateWindow();
    emit activatedBySecondStart();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!forwardWhenShown_) return;
    forwardWhenShown_ = false;
    QTimer::singleShot(0, this, &CMainFrame::BringForward);
}
