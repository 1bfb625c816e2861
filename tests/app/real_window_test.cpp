// SPDX-License-Identifier: MIT
// The utility in a real window: Xvfb with a window manager (openbox), driven and
// measured from outside with xdotool, xwininfo and xprop, as a technician's bench
// would show it. Skipped where those programs are missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/shell.h"

// Last: its macros (None, Status, ...) clash with names in the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using shelltest::Shell;

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// A process of the test's own, ended when the object goes.
class Child {
  public:
    // `give`, when not -1, becomes the child's descriptor 3; `folder`, when not empty,
    // its working folder.
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          int give = -1, const std::string& folder = "") {
        std::map<std::string, std::string> all;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        all.erase("QT_QPA_PLATFORM");
        all.erase("XDG_CONFIG_HOME");
        for (const auto& [k, v] : env) all[k] = v;
        std::vector<std::string> envStrings;
        for (const auto& [k, v] : all) envStrings.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (give >= 0) ::posix_spawn_file_actions_adddup2(&actions, give, 3);
        if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status once it ends within `limit`; nothing while it runs.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

bool Installed(const char* program) {
    return Shell(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// A virtual screen of the given size with openbox on it.
class Bench {
  public:
    Bench(int width, int height) {
        // Xvfb picks a free display itself and names it on descriptor 3 once it is up,
        // so that tests running side by side never share one.
        int named[2];
        if (::pipe(named) != 0) return;
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, named[1]);
        ::close(named[1]);
        std::string number;
        pollfd wait{named[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 10000) == 1 && ::read(named[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(named[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        if (display_.empty()) return;
        wm_ = std::make_unique<Child>(std::vector<std::string>{"openbox"},
                                      std::map<std::string, std::string>{{"DISPLAY", display_}});
        const auto managed = [this] {
            return Run("xprop -root _NET_SUPPORTING_WM_CHECK").out.find("window id") !=
                   std::string::npos;
        };
        for (int i = 0; i < 200 && !managed(); ++i) std::this_thread::sleep_for(20ms);
        if (!managed()) display_.clear();
    }
    const std::string& display() const { return display_; }

    shelltest::Output Run(const std::string& command) const {
        return Shell("DISPLAY=" + display_ + " " + command);
    }

    // The window of that title, once it is shown.
    std::string Find(const std::string& title) const {
        const std::string id = Run("timeout 10 xdotool search --sync --onlyvisible --name " +
                                   Quote("^" + title + "$") + " | head -n 1")
                                   .out;
        return id.empty() ? id : id.substr(0, id.find('\n'));
    }
    // Every shown window of that title, now.
    std::vector<std::string> FindAll(const std::string& title) const {
        std::vector<std::string> ids;
        std::istringstream lines(
            Run("xdotool search --onlyvisible --name " + Quote("^" + title + "$")).out);
        for (std::string id; std::getline(lines, id);)
            if (!id.empty()) ids.push_back(id);
        return ids;
    }
    bool Shows(const std::string& title) const {
        return Run("xdotool search --onlyvisible --name " + Quote("^" + title + "$")).status == 0;
    }
    std::string Active() const {
        const std::string id = Run("xdotool getactivewindow").out;
        return id.substr(0, id.find('\n'));
    }

    // The window's outer rectangle: its client area and the window manager's frame.
    std::optional<Rect> Outer(const std::string& window) const {
        const std::string info = Run("xwininfo -id " + window).out;
        const std::string extents = Run("xprop -id " + window + " _NET_FRAME_EXTENTS").out;
        const auto number = [&info](const char* label) {
            std::smatch m;
            return std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"))
                       ? std::stoi(m[1])
                       : -1;
        };
        std::smatch m;
        if (!std::regex_search(extents, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))")))
            return std::nullopt;
        const int left = std::stoi(m[1]), right = std::stoi(m[2]), top = std::stoi(m[3]),
                  bottom = std::stoi(m[4]);
        return Rect{number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top,
                    number("Width") + left + right, number("Height") + top + bottom};
    }
    // The value of a property of the window as xprop shows it, after "= " or ": ".
    std::string Property(const std::string& window, const std::string& name) const {
        std::string out = Run("xprop -id " + window + " " + name).out;
        const size_t at = out.find_first_of("=:");
        if (at == std::string::npos || out.find("not found") != std::string::npos) return "";
        out = out.substr(at + 2);
        return out.substr(0, out.find('\n'));
    }
    std::optional<Rect> Client(const std::string& window) const {
        const std::optional<Rect> outer = Outer(window);
        const std::string info = Run("xwininfo -id " + window).out;
        std::smatch w, h;
        if (!outer || !std::regex_search(info, w, std::regex(R"(Width:\s+(\d+))")) ||
            !std::regex_search(info, h, std::regex(R"(Height:\s+(\d+))")))
            return std::nullopt;
        return Rect{0, 0, std::stoi(w[1]), std::stoi(h[1])};
    }

  private:
    std::unique_ptr<Child> server_;
    std::unique_ptr<Child> wm_;
    std::string display_;
};

bool HaveTheBench() {
    for (const char* p : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (!Installed(p)) return false;
    return true;
}

// A home and a private runtime folder of the utility's user, with the start-up wait.
class Home {
  public:
    explicit Home(int startUpWaitMs) {
        char path[] = "/tmp/tarvexu-bench-XXXXXX";
        root_ = ::mkdtemp(path) != nullptr ? path : "";
        ::mkdir((root_ + "/run").c_str(), 0700);
        ::mkdir((root_ + "/.config").c_str(), 0700);
        ::mkdir((root_ + "/.config/Veltrane").c_str(), 0700);
        std::ofstream(root_ + "/.config/Veltrane/TARVEX_48IO.conf")
            << "[Settings]\nStart-up%20Wait=" << startUpWaitMs << "\n";
    }
    ~Home() { Shell("rm -rf " + Quote(root_)); }
    const std::string& root() const { return root_; }
    std::string runtime() const { return root_ + "/run"; }

    // The utility with these arguments, in the working folder `folder` (else this
    // process's).
    std::unique_ptr<Child> Start(const Bench& bench, const std::string& machine,
                                 const std::vector<std::string>& arguments = {},
                                 const std::string& folder = "") const {
        std::vector<std::string> args = {TARVEXU_BINARY};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return std::make_unique<Child>(args,
                                       std::map<std::string, std::string>{
                                           {"DISPLAY", bench.display()},
                                           {"HOME", root_},
                                           {"XDG_RUNTIME_DIR", runtime()},
                                           {"TARVEX_SIM", machine},
                                           {"TARVEX_SIM_STATE", "private"},
                                       },
                                       -1, folder);
    }

  private:
    std::string root_;
};

constexpr const char* kFrame = "TARVEXU V1.1";
constexpr const char* kNoCardBox = "Confirm TARVEX Card Exist";
constexpr const char* kAboutBox = "About TARVEXU";

#define REQUIRE_BENCH(bench)                                                            \
    if (!HaveTheBench()) GTEST_SKIP() << "Xvfb, openbox, xdotool or x11-utils missing"; \
    if ((bench).display().empty()) GTEST_SKIP() << "no virtual display could be started"

// Keys for a window that has just come up: a key sent while it is still taking the
// focus can be lost on a loaded machine, so they are sent again until `done`. Each of
// `keys` in turn, the menu a key opens given time to come up.
void SendUntil(const Bench& bench, const std::string& window, const std::vector<std::string>& keys,
               const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 5 && !done(); ++attempt) {
        for (const std::string& key : keys) {
            if (&key != &keys.front()) std::this_thread::sleep_for(300ms);
            bench.Run("xdotool windowactivate --sync " + window + " key " + key);
        }
        for (int i = 0; i < 50 && !done(); ++i) std::this_thread::sleep_for(20ms);
    }
}

// The About box, from the Help menu of the frame.
std::string OpenAboutBox(const Bench& bench, const std::string& frame) {
    SendUntil(bench, frame, {"alt+h", "Return"}, [&] { return bench.Shows(kAboutBox); });
    return bench.Find(kAboutBox);
}

// On a screen 767 pixels tall or less the frame is 414 x 527, elsewhere the size
// fitted to the form; both are centred by the outer rectangle, as the no-card box is,
// and Ctrl+N leaves the frame where it is.
TEST(RealWindow, FrameAndNoCardBoxAreCentredByTheirOuterRectangle) {
    const struct {
        int width, height;
        bool fixedSize;
    } screens[] = {{1024, 768, false}, {800, 600, true}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Bench bench(s.width, s.height);
        REQUIRE_BENCH(bench);
        const Home home(0);
        const auto utility = home.Start(bench, TARVEX_NO_CARD_MACHINE);
        const auto centred = [&s](const Rect& r) {
            return Rect{(s.width - r.width) / 2, (s.height - r.height) / 2, r.width, r.height};
        };
        std::optional<Rect> firstFrame;
        std::string frameId;
        for (const char* start : {"first start-up", "Ctrl+N"}) {
            SCOPED_TRACE(start);
            if (firstFrame) bench.Run("xdotool windowactivate --sync " + frameId + " key ctrl+n");
            const std::string box = bench.Find(kNoCardBox);
            ASSERT_FALSE(box.empty());
            const std::optional<Rect> boxRect = bench.Outer(box);
            ASSERT_TRUE(boxRect);
            EXPECT_EQ(*boxRect, centred(*boxRect));
            // A key sent while the box is still taking the focus can be lost on a
            // loaded machine: it is sent again while the box shows.
            for (int attempt = 0; attempt < 5 && bench.Shows(kNoCardBox); ++attempt) {
                bench.Run("xdotool windowactivate --sync " + box + " key Return");
                for (int i = 0; i < 50 && bench.Shows(kNoCardBox); ++i)
                    std::this_thread::sleep_for(20ms);
            }
            const std::string frame = bench.Find(kFrame);
            ASSERT_FALSE(frame.empty());
            const std::optional<Rect> outer = bench.Outer(frame);
            ASSERT_TRUE(outer);
            EXPECT_EQ(*outer, centred(*outer));
            if (s.fixedSize) {
                EXPECT_EQ(*outer, (Rect{193, 36, 414, 527}));
            } else {
                EXPECT_EQ(bench.Client(frame)->width, 398) << "fitted to the form";
            }
            if (firstFrame) {
                EXPECT_EQ(*outer, *firstFrame) << "Ctrl+N does not move it";
            }
            firstFrame = outer;
            frameId = frame;
        }
    }
}

// A technician who sees nothing during the start-up wait, or the no-card box, starts
// the utility again: that start ends, and the first comes forward once it shows.
TEST(RealWindow, ASecondStartDuringTheStartUpEndsAndTheFirstComesForward) {
    Bench bench(1024, 768);
    REQUIRE_BENCH(bench);
    const struct {
        const char* during;
        const char* machine;
        int waitMs;
    } cases[] = {
        {"the start-up wait", TARVEX_DEMO_MACHINE, 2000},
        {"the no-card box", TARVEX_NO_CARD_MACHINE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        const Home home(c.waitMs);
        const auto first = home.Start(bench, c.machine);
        // The first is findable from its first moment: its socket is there at once.
        for (int i = 0; i < 200; ++i) {
            if (Shell("ls " + Quote(home.runtime()) + " | grep -qv lock").status == 0) break;
            std::this_thread::sleep_for(10ms);
        }
        const bool noCard = std::string(c.machine) == TARVEX_NO_CARD_MACHINE;
        if (noCard) {
            ASSERT_FALSE(bench.Find(kNoCardBox).empty());
        }
        const auto second = home.Start(bench, c.machine);
        const std::optional<int> status = second->Wait(5s);
        ASSERT_TRUE(status) << "the second start ended";
        EXPECT_EQ(*status, 0);
        EXPECT_FALSE(bench.Shows(kFrame)) << "before the first showed its frame";
        if (noCard) {
            const std::string box = bench.Find(kNoCardBox);
            for (int attempt = 0; attempt < 5 && bench.Shows(kNoCardBox); ++attempt) {
                bench.Run("xdotool windowactivate --sync " + box + " key Return");
                for (int i = 0; i < 50 && bench.Shows(kNoCardBox); ++i)
                    std::this_thread::sleep_for(20ms);
            }
        }
        const std::string frame = bench.Find(kFrame);
        ASSERT_FALSE(frame.empty());
        std::string active;
        for (int i = 0; i < 200 && (active = bench.Active()) != frame; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(active, frame) << "the first came forward";
        EXPECT_EQ(bench
                      .Run("xdotool search --onlyvisible --name " +
                           Quote(std::string("^") + kFrame + "$") + " | wc -l")
                      .out,
                  "1\n")
            << "one frame only";
    }
}

// Another client that destroys the frame's window, through its own connection or by
// ending the utility's: the utility ends, and a later start is not swallowed by it.
TEST(RealWindow, AFrameThatAnotherClientDestroyedEndsItsProgram) {
    Bench bench(1024, 768);
    REQUIRE_BENCH(bench);
    const auto destroyWindow = [&bench](const std::string& window) {
        Display* display = XOpenDisplay(bench.display().c_str());
        if (display == nullptr) return false;
        XDestroyWindow(display, std::stoul(window));
        XCloseDisplay(display);
        return true;
    };
    const auto killClient = [&bench](const std::string& window) {
        return bench.Run("xdotool windowkill " + window).status == 0;
    };
    const struct {
        const char* how;
        std::function<bool(const std::string&)> destroy;
    } cases[] = {{"XDestroyWindow", destroyWindow}, {"xdotool windowkill", killClient}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const Home home(0);
        const auto first = home.Start(bench, TARVEX_DEMO_MACHINE);
        const std::string frame = bench.Find(kFrame);
        ASSERT_FALSE(frame.empty());
        ASSERT_TRUE(c.destroy(frame));
        EXPECT_TRUE(first->Wait(5s)) << "the program ended";
        const auto second = home.Start(bench, TARVEX_DEMO_MACHINE);
        EXPECT_FALSE(bench.Find(kFrame).empty()) << "a later start shows its own frame";
        EXPECT_FALSE(second->Wait(0ms)) << "and runs";
    }
}

// Ctrl+S on an opened file with content asks for another name: the Save As dialog
// opens in that file's folder with its name, not in the working folder, so that Enter
// there asks before replacing the file (which the program then refuses) and makes no
// empty file of its name anywhere.
TEST(RealWindow, SaveAsForAKeptFileOpensInItsFolderWithItsName) {
    Bench bench(1024, 768);
    REQUIRE_BENCH(bench);
    const Home home(0);
    const std::string work = home.root() + "/work", docs = home.root() + "/docs";
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(docs.c_str(), 0700), 0);
    const std::string notes = docs + "/notes.txt";
    std::ofstream(notes) << "bench notes\n";
    const auto utility = home.Start(bench, TARVEX_DEMO_MACHINE, {notes}, work);
    const std::string frame = bench.Find(kFrame);
    ASSERT_FALSE(frame.empty());
    bench.Run("xdotool windowactivate --sync " + frame + " key ctrl+s");
    const std::string dialog = bench.Find("Save As");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+S asks for another name";
    // The question before replacing is a second window of the dialog's title.
    const auto question = [&] {
        for (const std::string& id : bench.FindAll("Save As"))
            if (id != dialog) return id;
        return std::string();
    };
    // Enter takes the proposed name. No, the question's default, leads back to the
    // dialog; Yes to the program's refusal.
    for (const char* answer : {"Return", "y"}) {
        SCOPED_TRACE(answer);
        std::string asked;
        for (int attempt = 0; attempt < 5 && asked.empty(); ++attempt) {
            bench.Run("xdotool windowactivate --sync " + dialog + " key Return");
            for (int i = 0; i < 50 && (asked = question()).empty(); ++i)
                std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(asked.empty()) << "the dialog asks before replacing notes.txt";
        for (int attempt = 0; attempt < 5 && !question().empty(); ++attempt) {
            bench.Run("xdotool windowactivate --sync " + asked + " key " + answer);
            for (int i = 0; i < 50 && !question().empty(); ++i) std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(question().empty());
    }
    const std::string refusal = bench.Find("TARVEX_48IO");
    ASSERT_FALSE(refusal.empty()) << "the program refuses to empty notes.txt";
    for (int attempt = 0; attempt < 5 && bench.Shows("TARVEX_48IO"); ++attempt) {
        bench.Run("xdotool windowactivate --sync " + refusal + " key Return");
        for (int i = 0; i < 50 && bench.Shows("TARVEX_48IO"); ++i)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(bench.Shows("Save As"));
    EXPECT_EQ(Shell("ls -A " + Quote(work)).out, "") << "no stray file in the working folder";
    EXPECT_EQ(Shell("ls -A " + Quote(docs)).out, "notes.txt\n");
    EXPECT_EQ(Shell("cat " + Quote(notes)).out, "bench notes\n") << "every byte kept";
    EXPECT_FALSE(utility->Wait(0ms)) << "and the utility runs on";
}

// The About box and the file dialogs open centred over the frame, wherever it is,
// by the outer rectangles (the message boxes are centred on the screen alike).
TEST(RealWindow, TheAboutBoxAndTheFileDialogsAreCentredOverTheFrame) {
    Bench bench(1024, 768);
    REQUIRE_BENCH(bench);
    const Home home(0);
    const auto utility = home.Start(bench, TARVEX_DEMO_MACHINE);
    const std::string frame = bench.Find(kFrame);
    ASSERT_FALSE(frame.empty());
    // Away from the screen's centre, so that a dialog centred on the screen shows.
    bench.Run("xdotool windowmove --sync " + frame + " 250 170");
    const std::optional<Rect> outer = bench.Outer(frame);
    ASSERT_TRUE(outer);
    ASSERT_GT(std::abs(outer->x + outer->width / 2 - 512), 40) << *outer;
    const struct {
        const char* title;
        std::function<std::string()> open;
    } dialogs[] = {
        {kAboutBox, [&] { return OpenAboutBox(bench, frame); }},
        {"Open",
         [&] {
             SendUntil(bench, frame, {"ctrl+o"}, [&] { return bench.Shows("Open"); });
             return bench.Find("Open");
         }},
        {"Save As",
         [&] {
             SendUntil(bench, frame, {"ctrl+s"}, [&] { return bench.Shows("Save As"); });
             return bench.Find("Save As");
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        const std::string dialog = d.open();
        ASSERT_FALSE(dialog.empty());
        const std::optional<Rect> rect = bench.Outer(dialog);
        ASSERT_TRUE(rect);
        // Centres in half pixels: the sizes' odd pixel may fall either way.
        EXPECT_LE(std::abs((2 * rect->x + rect->width) - (2 * outer->x + outer->width)), 2)
            << *rect << " over " << *outer;
        EXPECT_LE(std::abs((2 * rect->y + rect->height) - (2 * outer->y + outer->height)), 2)
            << *rect << " over " << *outer;
        SendUntil(bench, dialog, {"Escape"}, [&] { return !bench.Shows(d.title); });
        EXPECT_FALSE(bench.Shows(d.title));
    }
}

// Each window asks for exactly the buttons it has: the fixed-size frame a minimise and
// a close box, the About box and the message boxes a close box; none may be maximised
// or resized. _MOTIF_WM_HINTS: flags (functions, decorations), functions (move 4,
// minimise 8, close 32), decorations (border 2, title 8, menu 16, minimise box 32).
TEST(RealWindow, EachWindowAsksForExactlyItsCaptionButtons) {
    Bench bench(1024, 768);
    REQUIRE_BENCH(bench);
    const Home home(0);
    const auto utility = home.Start(bench, TARVEX_NO_CARD_MACHINE);
    const std::string box = bench.Find(kNoCardBox);
    ASSERT_FALSE(box.empty());
    const struct {
        const char* what;
        std::string motif;
        const char* type;
    } expected[] = {
        {"the no-card box", "0x3, 0x24, 0x1a, 0x0, 0x0", "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"the frame", "0x3, 0x2c, 0x3a, 0x0, 0x0", "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"the About box", "0x3, 0x24, 0x1a, 0x0, 0x0", "_NET_WM_WINDOW_TYPE_DIALOG"},
    };
    std::string frame;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        std::string window;
        if (&e == &expected[0]) {
            window = box;
        } else if (&e == &expected[1]) {
            SendUntil(bench, box, {"Return"}, [&] { return !bench.Shows(kNoCardBox); });
            window = frame = bench.Find(kFrame);
        } else {
            window = OpenAboutBox(bench, frame);
        }
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(bench.Property(window, "_MOTIF_WM_HINTS"), e.motif);
        EXPECT_EQ(bench.Property(window, "_NET_WM_WINDOW_TYPE").rfind(e.type, 0), 0u)
            << bench.Property(window, "_NET_WM_WINDOW_TYPE");
        const std::string actions = bench.Property(window, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
        EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
        EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
        EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    }
}

}  // namespace
