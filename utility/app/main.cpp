// TARVEXU: the bench utility for TARVEX cards.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "resources.h"
#include "tarvex_48io.h"
#include "tarvex_app.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("TARVEXU %s\n", res::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: TARVEXU [FILE]\n"
                "\n"
                "The bench utility for TARVEX digital I/O cards. FILE is opened as the\n"
                "document (which holds nothing). A second start brings the running one\n"
                "forward. TARVEX_SIM=MACHINE.toml runs it on a simulated machine.\n"
                "\n"
                "  --version  show the version and exit\n"
                "  --help     show this help and exit\n");
            return 0;
        }
    }
    QApplication qt(argc, argv);
    qt.setWindowIcon(res::AppIcon());
    CTARVEX_48IOApp app([](QWidget* frame) { return new CTARVEX_48IO(frame); });
    if (!app.InitInstance(QApplication::arguments())) return app.ExitInstance();
    const int status = qt.exec();
    app.ExitInstance();
    return status;
}
