// SPDX-License-Identifier: MIT
// One running instance per user and settings. The running one holds a lock in a
// folder only this user may enter (mode 0700: the runtime folder, else one of its own
// in the cache folder; the kernel frees the lock when the process ends) and listens on
// a local socket beside it from the first moment of its start-up on; the socket's
// name is what the settings keep as "Class Name". Both ends check that the other is a
// process of this user, and a peer that says nothing is dropped.
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder of this user's instances, which only this user may enter: the runtime
    // folder, else a folder of its own in the cache folder. Empty when there is none,
    // and `why` says why.
    static QString Folder(QString* why = nullptr);

    // The name this user's instance with these settings listens on.
    static QString NameFor(const QString& settingsFile);

    // Asks this user's instance listening on `name` to come forward; false when none
    // answers. Another user's process is never told anything.
    static bool AskRunning(const QString& name);

    // Becomes the running instance under `name`, unless another one holds it: that one
    // is asked forward and the result is false. Without a runtime folder this one runs
    // unfound.
    bool Claim(const QString& name);

  signals:
    void secondStart();

  private:
    void Accept();
    void Serve(QLocalSocket* peer);

    QLocalServer server_;
    int lock_ = -1;
    std::deque<QPointer<QLocalSocket>> peers_;  // oldest first
};
