// One running instance per user and settings: the running one listens on a local
// socket in Linux's abstract namespace (listening is the lock, and the kernel frees
// it when the process ends); its name is what the settings keep as "Class Name".
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The name this user's instance with these settings listens on.
    static QString NameFor(const QString& settingsFile);

    // Asks whoever listens on `name` to come forward; false when nobody answers.
    static bool AskRunning(const QString& name);

    // Listens on `name`; never takes a name over from an instance that answers.
    bool Listen(const QString& name);

  signals:
    void secondStart();

  private:
    QLocalServer server_;
};
