/*
 * Makes a signal connection a child object of the owner, so the connection and a refresh still
 * queued on it end with that object. A fire either calls the refresh directly or goes through
 * schedule(), which folds several into one; stopObserving() ends it early by deleting the object.
 */
#include <KelvorTrevix/ui/foundation/Observe.h>

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace KelvorTrevix::ui {
namespace {

// A child of the owner, so the connection goes when the owner does.
class Observation final : public QObject {
public:
    Observation(QObject* owner, std::function<void()> refresh)
        : QObject(owner)
        , m_refresh(std::move(refresh))
    {
    }

    void connectTo(boost::signals2::signal<void()>& signal, bool coalesce)
    {
        if (coalesce)
            m_connection = signal.connect([this] { schedule(); });
        else
            m_connection = signal.connect([this] { m_refresh(); });
    }

private:
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        // Queued on this object: Qt drops the call if it is destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            // Lowered before the refresh, so a fire the refresh itself causes queues another turn
            // instead of being lost.
            m_scheduled = false;
            m_refresh();
        }, Qt::QueuedConnection);
    }

    std::function<void()> m_refresh;
    // Declared after m_refresh, so destroyed before it: the slot is cut off before its function
    // goes.
    boost::signals2::scoped_connection m_connection;
    bool m_scheduled = false;
};

} // namespace

void observe(QObject* owner, boost::signals2::signal<void()>& signal, std::function<void()> refresh)
{
    auto* observation = new Observation(owner, std::move(refresh));
    observation->connectTo(signal, true);
}

void observeEach(QObject* owner, boost::signals2::signal<void()>& signal, std::function<void()> refresh)
{
    auto* observation = new Observation(owner, std::move(refresh));
    observation->connectTo(signal, false);
}

void stopObserving(QObject* view)
{
    // The class has no Q_OBJECT, so findChildren can't pick it out by type; dynamic_cast does.
    std::vector<Observation*> ended;
    for (QObject* child : view->findChildren<QObject*>())
        if (auto* observation = dynamic_cast<Observation*>(child))
            ended.push_back(observation);
    for (Observation* observation : ended)
        delete observation;
}

} // namespace KelvorTrevix::ui
