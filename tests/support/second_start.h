// SPDX-License-Identifier: MIT
// Starts the bench utility a second time, as a user would while one runs.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace secondstart {

// Starts it offscreen with this test's settings folder, which it reads to find the
// first instance; whether it started.
inline bool StartSecond(QProcess& second) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME",
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    second.setProcessEnvironment(env);
    second.start(TARVEXU_BINARY, {});
    return second.waitForStarted();
}

// Runs it to its end without running this process's event loop meanwhile; whether
// it ended within 10 s (it is killed otherwise).
inline bool RunSecondStart(QProcess& second) {
    StartSecond(second);
    const bool ended = second.waitForFinished(10000);
    if (!ended) second.kill();
    return ended;
}

}  // namespace secondstart
