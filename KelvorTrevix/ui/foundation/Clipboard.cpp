#include <KelvorTrevix/ui/foundation/Clipboard.h>

#include <platform/WorkerPool.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#if defined(KT_HAVE_XCB)
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

// Xlib's name of the display Qt opened; its header's macros would reach the other sources
// built in one unit with this one.
extern "C" char* XDisplayString(Display*);
#endif

namespace KelvorTrevix::ui::Clipboard {

void copyText(const std::string& text, bool secret)
{
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    if (secret)
        data->setData(QString::fromLatin1(passwordManagerHint), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);   // the clipboard owns it
}

namespace {

std::optional<QString> readHere()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

#if defined(KT_HAVE_XCB)

// Owners that never answer, or stop half-way, are given up on after this, as Qt does.
constexpr auto answerWait = std::chrono::seconds(5);

struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template<class T>
using Reply = std::unique_ptr<T, Free>;

struct Connection {
    explicit Connection(const std::string& display) : handle(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr)) {}
    ~Connection()
    {
        if (handle)
            xcb_disconnect(handle);
    }
    bool usable() const { return handle && !xcb_connection_has_error(handle); }
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(handle, xcb_intern_atom(handle, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    // The next event `wanted` picks, waiting no later than `until`; none when the time is up.
    template<class Wanted>
    Reply<xcb_generic_event_t> next(std::chrono::steady_clock::time_point until, Wanted wanted) const
    {
        for (;;) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(handle)) {
                Reply<xcb_generic_event_t> event(raw);
                if (wanted(event.get()))
                    return event;
            }
            if (xcb_connection_has_error(handle))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return nullptr;
            pollfd watched {xcb_get_file_descriptor(handle), POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left));
        }
    }
    xcb_connection_t* handle;
};

// Asks the clipboard's owner for its text as UTF-8 into a property of a window of this
// connection's own, and reads it, in pieces when the owner sends it so (INCR). None when the
// owner has no such text or doesn't answer in time.
std::optional<QByteArray> readFromOwner(const std::string& display)
{
    Connection x(display);
    if (!x.usable())
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(x.handle);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return std::nullopt;
    const xcb_atom_t clipboard = x.atom("CLIPBOARD");
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    const xcb_atom_t incr = x.atom("INCR");
    const xcb_atom_t into = x.atom("_KT_PASTE");
    if (!clipboard || !utf8 || !incr || !into)
        return std::nullopt;
    const xcb_window_t window = xcb_generate_id(x.handle);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.handle, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_convert_selection(x.handle, window, clipboard, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(x.handle);
    auto until = std::chrono::steady_clock::now() + answerWait;
    auto notified = x.next(until, [&](xcb_generic_event_t* event) {
        return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY
               && reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
    });
    if (!notified || reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE)
        return std::nullopt;
    // Reads and deletes the property: the owner sends the next piece once it is gone.
    const auto take = [&](xcb_atom_t& type) -> std::optional<QByteArray> {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            x.handle, xcb_get_property(x.handle, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x7fffffff / 4), nullptr));
        if (!reply)
            return std::nullopt;
        type = reply->type;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QByteArray(bytes, xcb_get_property_value_length(reply.get()));   // in bytes
    };
    xcb_atom_t type = XCB_ATOM_NONE;
    auto whole = take(type);
    if (!whole)
        return std::nullopt;
    if (type == incr) {
        // The size announced, at least what comes. Its end is an empty piece; once that much
        // has come, a missed end (the owner gone as it wrote it) costs a short wait, not a failure.
        std::uint32_t announced = 0;
        if (whole->size() >= 4)
            std::memcpy(&announced, whole->constData(), 4);
        whole->clear();
        for (;;) {
            const bool all = announced > 0 && static_cast<std::uint64_t>(whole->size()) >= announced;
            until = std::chrono::steady_clock::now() + (all ? std::chrono::milliseconds(250) : answerWait);
            if (!x.next(until, [&](xcb_generic_event_t* event) {
                    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    return change->window == window && change->atom == into && change->state == XCB_PROPERTY_NEW_VALUE;
                })) {
                if (all)
                    break;
                return std::nullopt;
            }
            auto piece = take(type);
            if (!piece)
                return std::nullopt;
            if (piece->isEmpty())
                break;   // the last, empty piece
            whole->append(*piece);
        }
    } else if (type != utf8) {
        return std::nullopt;
    }
    return whole;
}

std::string displayName()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display())
        if (const char* name = XDisplayString(x11->display()))
            return name;
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

#endif

} // namespace

void readText(QObject* context, std::function<void(std::optional<QString>)> done)
{
#if defined(KT_HAVE_XCB)
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !QGuiApplication::clipboard()->ownsClipboard()) {
        KelvorPlatform::WorkerPool::shared().submit([display = displayName(), context = QPointer<QObject>(context), done = std::move(done)]() mutable {
            std::optional<QByteArray> bytes = readFromOwner(display);
            std::optional<QString> text;
            if (bytes) {
                // As Qt reads a text: a trailing NUL some owners add is no character.
                while (bytes->endsWith('\0'))
                    bytes->chop(1);
                text = QString::fromUtf8(*bytes);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [context, done = std::move(done), text = std::move(text)]() mutable {
                    if (!context)
                        return;
                    // An owner that offers no UTF-8 text may offer another: Qt's reading knows them all.
                    done(text ? std::move(text) : readHere());
                },
                Qt::QueuedConnection);
        });
        return;
    }
#endif
    (void)context;
    done(readHere());
}

} // namespace KelvorTrevix::ui::Clipboard
