// SPDX-License-Identifier: MIT
#include "window_frame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "x11_display.h"

#if defined(TARVEXU_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

#if defined(TARVEXU_HAVE_X11)

// How long the window manager may take to say what frame a window will get.
constexpr int kAnswerMs = 250;

// _NET_FRAME_EXTENTS of `window` (left, right, top, bottom), which the window manager
// sets on every window it frames.
std::optional<QMargins> FrameExtents(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<QMargins> frame;
    // A missing property still returns Success, with type None, so the type, format and count
    // decide whether there is an answer.
    if (type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands 32-bit properties over as longs.
        const auto* v = reinterpret_cast<const long*>(data);
        // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: {1, 2, 30, 4} becomes (1, 30, 2, 4).
        frame = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                         static_cast<int>(v[3]));
    }
    // Freed on a mismatch too, since Xlib may have returned data of another type.
    if (data != nullptr) XFree(data);
    return frame;
}

bool WindowManagerSupports(Display* display, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    // Reads at most 4096 atoms; a name listed beyond them counts as unsupported.
    if (XGetWindowProperty(display, XDefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        const Atom wanted = XInternAtom(display, name, False);
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

// The frame as the window manager has it, or, for a window not yet shown, as it will
// give it (_NET_REQUEST_FRAME_EXTENTS).
std::optional<QMargins> AskWindowManager(QWidget* window) {
    Display* display = X11Display();
    if (display == nullptr) return std::nullopt;
    // winId creates the native window if there is none yet, so the request has a window to name.
    const auto id = static_cast<Window>(window->winId());
    if (std::optional<QMargins> frame = FrameExtents(display, id)) return frame;
    // Without this support no answer can be expected, and the loop below would use up its full
    // wait.
    if (!WindowManagerSupports(display, "_NET_REQUEST_FRAME_EXTENTS")) return std::nullopt;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with the substructure masks, which is how a window manager receives
    // client requests.
    XSendEvent(display, XDefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    QElapsedTimer waited;
    waited.start();
    do {
        // Pushes the request out and waits for the server; False keeps queued events for Qt. The
        // property is polled about every 2 ms, at least once, blocking the calling thread for
        // roughly 250 ms at worst.
        XSync(display, False);
        if (std::optional<QMargins> frame = FrameExtents(display, id)) return frame;
        QThread::msleep(2);
    } while (waited.elapsed() < kAnswerMs);
    return std::nullopt;
}

#endif

}  // namespace

QMargins FrameMargins(QWidget* window) {
#if defined(TARVEXU_HAVE_X11)
    if (std::optional<QMargins> frame = AskWindowManager(window)) return *frame;
#endif
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // An inner left edge of 104 against an outer one of 100 gives 4. If Qt knows of no frame, the
    // rectangles match and the margins are zero.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void PlaceOuter(QWidget* window, const QRect& outer, const QMargins& frame) {
    window->setGeometry(outer.marginsRemoved(frame));
}

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QMargins frame = FrameMargins(window);
    const QSize outer = window->size().grownBy(frame);
    const QRect desk = screen->geometry();
    // On a 1920x1080 desk at the origin, an outer size of 402x231 lands at (759, 424), as 849 / 2
    // truncates. A window larger than the desk gets a negative offset and overhangs both sides.
    const QPoint at(desk.left() + (desk.width() - outer.width()) / 2,
                    desk.top() + (desk.height() - outer.height()) / 2);
    PlaceOuter(window, QRect(at, outer), frame);
}

QRect CentredOver(const QRect& owner, QSize outer, const QRect& workArea) {
    QRect place(QPoint(owner.left() + (owner.width() - outer.width()) / 2,
                       owner.top() + (owner.height() - outer.height()) / 2),
                outer);
    const auto into = [](int at, int size, int low, int extent) {
        return std::max(low, std::min(at, low + extent - size));
    };
    place.moveTo(into(place.left(), outer.width(), workArea.left(), workArea.width()),
                 into(place.top(), outer.height(), workArea.top(), workArea.height()));
    return place;
}

void CentreOver(QWidget* window, QWidget* owner) {
    if (owner == nullptr || !owner->isVisible()) {
        CentreOnScreen(window);
        return;
    }
    const QScreen* screen = owner->screen();
    const QRect ownerOuter = owner->geometry().marginsAdded(FrameMargins(owner));
    const QMargins frame = FrameMargins(window);
    const QSize outer = window->size().grownBy(frame);
    const QRect workArea = screen != nullptr ? screen->availableGeometry() : ownerOuter;
    PlaceOuter(window, CentredOver(ownerOuter, outer, workArea), frame);
}
