// SPDX-License-Identifier: MIT
// The icon files the build writes for the desktop: the program's own icon at each
// size, and an SVG that draws the same picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "resources.h"

namespace {

const QString kFolder = QStringLiteral(TARVEXU_ICON_FOLDER);

QImage Loaded(const QString& file) {
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}

// The SVG as librsvg draws it at `size` pixels; a null image when it cannot.
QImage Rendered(const QString& rsvg, int size, const QString& into) {
    const QString file = QString("%1/%2.png").arg(into).arg(size);
    QProcess render;
    render.start(rsvg, {"-w", QString::number(size), "-h", QString::number(size), "-o", file,
                        kFolder + "/scalable/apps/tarvexu.svg"});
    if (!render.waitForFinished(30000) || render.exitCode() != 0) return QImage();
    return Loaded(file);
}

TEST(IconFiles, EachSizeIsTheProgramsOwnIcon) {
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage png = Loaded(QString("%1/%2x%2/apps/tarvexu.png").arg(kFolder).arg(size));
        ASSERT_EQ(png.size(), QSize(size, size));
        EXPECT_EQ(png, res::AppIconImage(size).convertToFormat(QImage::Format_ARGB32));
    }
    // The window and the About box show the same picture at the sizes the icon holds.
    for (const int size : {16, 32})
        EXPECT_EQ(
            res::AppIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32),
            Loaded(QString("%1/%2x%2/apps/tarvexu.png").arg(kFolder).arg(size)));
}

// On the icon's own grid every edge falls on a pixel edge, so the two pictures agree
// pixel for pixel: a rectangle missing from either, moved or of another colour shows.
TEST(IconFiles, TheSvgDrawsTheSamePicture) {
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if (rsvg.isEmpty()) GTEST_SKIP() << "no rsvg-convert (package librsvg2-bin)";
    QTemporaryDir dir;
    const QImage svg = Rendered(rsvg, 32, dir.path());
    ASSERT_FALSE(svg.isNull()) << "rsvg-convert could not draw the SVG";
    EXPECT_EQ(svg, Loaded(kFolder + "/32x32/apps/tarvexu.png"));
    // Drawn at twice the size, each unit is two pixels.
    EXPECT_EQ(Rendered(rsvg, 64, dir.path()),
              res::AppIconImage(64).convertToFormat(QImage::Format_ARGB32));
}

TEST(IconFiles, AFolderThatCannotBeMadeIsSaid) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{dir.filePath("file")}, 1, "tarvexu-icons: cannot write "},
        {{}, 2, "usage: tarvexu-icons FOLDER"},
        {{"a", "b"}, 2, "usage: tarvexu-icons FOLDER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess icons;
        icons.start(TARVEXU_ICONS_BINARY, c.args);
        ASSERT_TRUE(icons.waitForFinished(30000));
        EXPECT_EQ(icons.exitCode(), c.status);
        EXPECT_TRUE(icons.readAllStandardError().startsWith(c.message));
    }
}

}  // namespace
