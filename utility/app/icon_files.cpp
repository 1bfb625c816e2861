// SPDX-License-Identifier: MIT
// Writes the application icon as the PNG files a desktop finds it by:
//   tarvexu-icons FOLDER   gives FOLDER/16x16/apps/tarvexu.png and FOLDER/32x32/apps/tarvexu.png
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvexu-icons FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    for (const int size : {16, 32}) {
        const QString folder =
            QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder) ||
            !res::AppIcon().pixmap(size, size).save(folder + "/tarvexu.png")) {
            std::fprintf(stderr, "tarvexu-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
