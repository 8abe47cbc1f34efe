/*
 * qt_log_capture.h - collects the Qt log lines lxzepl writes during a test.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

class QtLogCapture {
public:
    QtLogCapture()
    {
        std::lock_guard<std::mutex> g(lock());
        lines().clear();
        previous_ = qInstallMessageHandler(&QtLogCapture::handler);
    }
    ~QtLogCapture() { qInstallMessageHandler(previous_); }
    static bool contains(const QString &text)
    {
        std::lock_guard<std::mutex> g(lock());
        for (const auto &l : lines())
            if (l.contains(text))
                return true;
        return false;
    }
    static QStringList all()
    {
        std::lock_guard<std::mutex> g(lock());
        return lines();
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        std::lock_guard<std::mutex> g(lock());
        lines() << msg;
    }
    static std::mutex &lock()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_;
};
