// Starts the bench utility a second time, as a user would while one runs.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace secondstart {

// Runs it offscreen with this test's settings folder; whether it ended within 10 s
// (it is killed otherwise).
inline bool RunSecondStart(QProcess& second) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME",
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    second.setProcessEnvironment(env);
    second.start(TARVEXU_BINARY, {});
    const bool ended = second.waitForFinished(10000);
    if (!ended) second.kill();
    return ended;
}

}  // namespace secondstart
