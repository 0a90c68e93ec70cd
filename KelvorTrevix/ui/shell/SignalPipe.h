#pragma once
// SIGTERM and SIGINT as events of the GUI loop: the handler only writes the signal's number
// into a pipe (all it may safely do); a notifier on the loop reads it and calls back there.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace KelvorTrevix::ui {

class SignalPipe : public QObject {
public:
    // Installs the handlers for SIGTERM and SIGINT; one instance per process.
    explicit SignalPipe(std::function<void(int signal)> received, QObject* parent = nullptr);
    ~SignalPipe() override;

private:
    std::function<void(int)> m_received;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace KelvorTrevix::ui
