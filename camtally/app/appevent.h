/*
 * appevent.h - the program's own signal hub (the device commands have theirs, IPCEvent).
 */
#pragma once

#include <QObject>

class AppEvent final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppEvent)

public:
    // Created on first use from any thread; never destroyed.
    static AppEvent *instance();

Q_SIGNALS:
    // The settings dialog changed the language; every window translates itself again.
    void sig_systemLanguageChanged();
    // The rows' check boxes changed: 0 none, 1 some, 2 all checked.
    void sig_tableWidgetCheckStateChanged(int state);

private:
    AppEvent() = default;
};
