// SPDX-License-Identifier: MIT
// GoogleTest on Qt's offscreen platform, with Qt's test mode for the settings, so
// that the tests never touch the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, so that test processes running side by side keep apart the
    // settings that test mode puts below it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // And a runtime folder of its own (QTemporaryDir makes it 0700), where the
    // utility's instance listens.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
