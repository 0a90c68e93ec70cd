#include <KelvorTrevix/ui/shared/BeautifyCheck.h>

#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace KelvorTrevix::ui {

namespace {

// One small pool of its own: a long test of a large text never waits behind other work, nor
// holds up the shared pool.
QThreadPool& checks()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

} // namespace

BeautifyCheck::BeautifyCheck(std::function<std::string()> read, std::function<void(bool)> show, QObject* parent)
    : QObject(parent)
    , test([](const std::string& text) { return canBeautify(text); })
    , m_read(std::move(read))
    , m_show(std::move(show))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pauseMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { start(); });
}

void BeautifyCheck::check()
{
    ++m_revision;
    m_pending = true;
    m_timer.start();
}

void BeautifyCheck::checkAtOnce()
{
    ++m_revision;
    m_timer.stop();
    std::string text = m_read();
    if (text.size() <= smallText) {
        m_pending = false;
        m_show(test(text));
        return;
    }
    m_pending = true;
    start();
}

void BeautifyCheck::cancel()
{
    ++m_revision;
    m_pending = false;
    m_timer.stop();
}

void BeautifyCheck::start()
{
    auto text = std::make_shared<const std::string>(m_read());
    const std::uint64_t revision = m_revision;
    QPointer<BeautifyCheck> self(this);
    checks().start([self, text, revision, test = test] {
        const bool result = test(*text);
        // Back on the window's thread, where the pointer may be read; the check may be gone.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, revision, result] {
            if (!self)
                return;
            if (self->m_revision != revision) {
                ++self->m_dropped;   // a newer text was asked about
                return;
            }
            self->m_pending = false;
            self->m_show(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace KelvorTrevix::ui
