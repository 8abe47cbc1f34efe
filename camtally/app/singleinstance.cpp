// singleinstance.cpp - the lock file and the "show yourself" socket.
#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtDebug>
#include <unistd.h>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : folder)
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

QString SingleInstance::defaultFolder()
{
    QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty() || !QDir(runtime).exists()) {
        // No session folder (e.g. a bare ssh login): a per-user one under /tmp.
        runtime = QDir::temp().filePath(QStringLiteral("camtally-%1").arg(::getuid()));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    return runtime;
}

QString SingleInstance::lockPath() const
{
    return QDir(folder_).filePath(QStringLiteral("camtally.lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(folder_).filePath(QStringLiteral("camtally.socket"));
}

bool SingleInstance::tryLock()
{
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(lockPath());
    // tryLock removes a lock whose process no longer runs (after kill -9 or a crash).
    if (lock_->tryLock(0)) {
        return true;
    }
    lock_.reset();
    return false;
}

bool SingleInstance::listen()
{
    // A socket file left by a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath())) {
        qWarning().noquote() << "cannot listen on" << socketPath() << server_.errorString()
                             << "- a second start will not bring this window up";
        return false;
    }
    return true;
}

bool SingleInstance::askFirstToShow(int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // The first instance may have the lock but not be listening yet: retry until the time
    // is up.
    while (timer.elapsed() < timeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(qMax<qint64>(1, timeoutMs - timer.elapsed()))) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(
                qMax<qint64>(1, timeoutMs - timer.elapsed()));
            socket.disconnectFromServer();
            return sent;
        }
        ::usleep(50 * 1000);
    }
    qWarning().noquote() << "another camtally holds" << lockPath() << "but did not answer on"
                         << socketPath();
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        const auto readRequest = [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == kShowRequest) {
                qInfo() << "a second start asked for the window";
                Q_EMIT sig_showRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        // The request may have come in before the connection was taken.
        readRequest();
    }
}
