/*
 * singleinstance.h - one running program per user. The first start holds a lock file in
 * the user's runtime folder ($XDG_RUNTIME_DIR, else a per-user temporary folder) and
 * listens on a local socket beside it; a second start finds the lock held, asks the first
 * over the socket to show its window and gives up. A lock left by a crashed (killed)
 * program is stale (its process is gone) and is taken over.
 */
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // folder: where the lock file and the socket go; empty: the user's runtime folder.
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; false when another holds the lock.
    // Call before the application object exists; the lock is held until destruction.
    bool tryLock();
    // The one instance: listen for later starts (needs the application object).
    bool listen();
    // A later start: ask the instance holding the lock to show itself; true when it was
    // reached within timeoutMs (needs an application object for the socket).
    bool askFirstToShow(int timeoutMs = 2000) const;
    QString lockPath() const;
    QString socketPath() const;
    static QString defaultFolder();

Q_SIGNALS:
    // A later start asked this instance to show its window.
    void sig_showRequested();

private:
    void onNewConnection();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
