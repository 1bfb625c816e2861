// SPDX-License-Identifier: MIT
// TARVEXU: the bench utility for TARVEX cards.
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_frame.h"
#include "resources.h"
#include "screenshot_file.h"
#include "single_instance.h"
#include "tarvex_48io.h"
#include "tarvex_app.h"

namespace {

constexpr const char* kHeadlessScreenshot = "TARVEXU-screenshot.png";

bool HasDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

// Without a display the utility runs on a virtual one (Xvfb, else Qt's offscreen
// platform), saves a screenshot of the panel after its start-up to `file` and exits.
// `named`: the command line names the file already.
void RunHeadless(int argc, char** argv, const QString& file, bool named) {
    std::fprintf(stderr,
                 "TARVEXU: no display; starting on a virtual display and saving a screenshot "
                 "of the panel to %s\n",
                 qPrintable(file));
    std::vector<std::string> args = {"xvfb-run", "-a", argv[0]};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (!named) args.insert(args.end(), {"--screenshot", kHeadlessScreenshot});
    std::vector<char*> exec;
    for (std::string& a : args) exec.push_back(a.data());
    exec.push_back(nullptr);
    if (!QStandardPaths::findExecutable("xvfb-run").isEmpty()) ::execvp("xvfb-run", exec.data());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Qt looks for a Wayland display in the runtime folder while it starts, and warns
// where XDG_RUNTIME_DIR is unset: it looks in the instance's private folder instead.
// The variable is unset again afterwards, as the simulator chooses the folder of its
// shared state by it.
class RuntimeFolderForQt {
  public:
    RuntimeFolderForQt() {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
        const QString folder = SingleInstance::Folder();
        set_ = !folder.isEmpty() && qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~RuntimeFolderForQt() {
        if (set_) qunsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolderForQt(const RuntimeFolderForQt&) = delete;
    RuntimeFolderForQt& operator=(const RuntimeFolderForQt&) = delete;

  private:
    bool set_ = false;
};

QApplication* StartQt(int& count, char** args) {
    const RuntimeFolderForQt runtime;
    return new QApplication(count, args);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::optional<QString> screenshot;
    for (size_t i = 1; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--version") == 0) {
            std::printf("TARVEXU %s\n", res::kVersion);
            return 0;
        }
        if (std::strcmp(args[i], "--help") == 0) {
            std::printf(
                "Usage: TARVEXU [--screenshot FILE] [FILE]\n"
                "\n"
                "The bench utility for TARVEX digital I/O cards. FILE is opened as the\n"
                "document (which holds nothing). A second start brings the running one\n"
                "forward. TARVEX_SIM=MACHINE.toml runs it on a simulated machine.\n"
                "\n"
                "  --screenshot FILE  save a picture of the window after the start-up to FILE,\n"
                "                     in the image format its suffix names (.png, .bmp, .jpg,\n"
                "                     ...), then exit; it runs apart from a running instance\n"
                "                     and fails, saying why, where FILE cannot be written\n"
                "  --version          show the version and exit\n"
                "  --help             show this help and exit\n"
                "\n"
                "Without a display it starts on a virtual one, saves a screenshot to the\n"
                "FILE of --screenshot, else to %s, and exits.\n",
                kHeadlessScreenshot);
            return 0;
        }
        if (std::strcmp(args[i], "--screenshot") == 0) {
            if (i + 1 == args.size()) {
                std::fprintf(stderr, "TARVEXU: --screenshot needs a FILE\nTry 'TARVEXU --help'.\n");
                return 2;
            }
            screenshot = QString::fromLocal8Bit(args[i + 1]);
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            --i;
        }
    }
    if (!HasDisplay()) {
        const bool named = screenshot.has_value();
        if (!named) screenshot = kHeadlessScreenshot;
        RunHeadless(argc, argv, *screenshot, named);
    }
    int count = static_cast<int>(args.size());
    const std::unique_ptr<QApplication> started(StartQt(count, args.data()));
    QApplication& qt = *started;
    qt.setWindowIcon(res::AppIcon());
    ScreenshotFile picture;
    if (screenshot) {
        QString why;
        if (!picture.Open(*screenshot, why)) {
            std::fprintf(stderr, "TARVEXU: cannot write %s: %s\n", qPrintable(*screenshot),
                         qPrintable(why));
            return 1;
        }
    }
    CTARVEX_48IOApp app([](QWidget* frame) { return new CTARVEX_48IO(frame); });
    if (screenshot) {
        // Nobody is there to answer the no-card message box: it is answered, and
        // said, so that the start-up goes on to the picture.
        auto* answer = new QTimer(&qt);
        QObject::connect(answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "TARVEXU: %s: %s\n", qPrintable(box->windowTitle()),
                             qPrintable(box->text()));
                box->accept();
            }
        });
        answer->start(100);
    }
    // A screenshot run is over in a moment: it neither hands over to a running instance
    // nor becomes the one a later start hands over to.
    const auto start = screenshot ? CTARVEX_48IOApp::Start::Apart : CTARVEX_48IOApp::Start::Single;
    if (!app.InitInstance(QApplication::arguments(), start)) return app.ExitInstance();
    if (screenshot) {
        QTimer::singleShot(200, [&] {
            QString why;
            const bool saved = picture.Write(app.frame()->grab().toImage(), why);
            if (saved)
                std::fprintf(stderr, "TARVEXU: saved %s\n", qPrintable(*screenshot));
            else
                std::fprintf(stderr, "TARVEXU: cannot write %s: %s\n", qPrintable(*screenshot),
                             qPrintable(why));
            qt.exit(saved ? 0 : 1);
        });
    }
    const int status = qt.exec();
    app.ExitInstance();
    return status;
}
