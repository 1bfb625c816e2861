// One running instance per user and settings. The running one holds a lock in this
// user's private runtime folder (mode 0700; the kernel frees the lock when the
// process ends) and listens on a local socket beside it from the first moment of its
// start-up on; the socket's name is what the settings keep as "Class Name". Both ends
// check that the other is a process of this user, and a peer that says nothing is
// dropped.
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

    // This user's runtime folder, which only this user may enter; empty when there is
    // none.
    static QString Folder();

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
