// SPDX-License-Identifier: MIT
// Writes the application icon as the files a desktop finds it by:
//   tarvexu-icons FOLDER   gives FOLDER/SIZExSIZE/apps/tarvexu.png for 16, 32 and 48
//                          pixels and FOLDER/scalable/apps/tarvexu.svg
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "app_icon.h"
#include "resources.h"

namespace {

int CannotWrite(const QString& file) {
    std::fprintf(stderr, "tarvexu-icons: cannot write %s\n", qPrintable(file));
    return 1;
}

bool Write(const QString& file, const std::string& text) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size()) &&
           out.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvexu-icons FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 32, 48}) {
        const QString folder = QString("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + "/tarvexu.png";
        if (!QDir().mkpath(folder) || !res::AppIconImage(size).save(file)) return CannotWrite(file);
    }
    const QString folder = root + "/scalable/apps";
    const QString file = folder + "/tarvexu.svg";
    if (!QDir().mkpath(folder) || !Write(file, appicon::Svg())) return CannotWrite(file);
    return 0;
}
