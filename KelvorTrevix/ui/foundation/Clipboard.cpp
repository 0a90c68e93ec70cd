#include <KelvorTrevix/ui/foundation/Clipboard.h>

#include <KelvorTrevix/model/shared/PasteLimits.h>
#include <platform/WorkerPool.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <type_traits>
#include <QToolTip>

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

std::optional<QString> readHere(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

#if defined(KT_HAVE_XCB)

using PasteLimits::Problem;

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

// One target's answer: its bytes, none (refused, or not text), or a problem.
struct Answer {
    std::optional<QByteArray> bytes;
    std::optional<Problem> problem;
};

// Asks the clipboard's owner for its text as `target` into a property of a window of this
// connection's own, and reads it, in pieces when the owner sends it so (INCR), all before
// `deadline` and within the size limit. The window goes with the connection, which ends an
// abandoned transfer for the owner too.
Answer askOwner(const Connection& x, xcb_window_t window, const char* selection, xcb_atom_t target,
               std::chrono::steady_clock::time_point deadline)
{
    const xcb_atom_t clipboard = x.atom(selection);
    const xcb_atom_t incr = x.atom("INCR");
    const xcb_atom_t into = x.atom("_KT_PASTE");
    if (!clipboard || !incr || !into)
        return {};
    xcb_delete_property(x.handle, window, into);
    xcb_convert_selection(x.handle, window, clipboard, target, into, XCB_CURRENT_TIME);
    xcb_flush(x.handle);
    auto notified = x.next(deadline, [&](xcb_generic_event_t* event) {
        return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY
               && reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
    });
    if (!notified)
        return {std::nullopt, x.usable() ? std::optional(Problem::tooSlow) : std::nullopt};
    if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE)
        return {};
    // Reads and deletes the property, its size asked first so that an oversized one is never
    // fetched: the owner sends the next piece once it is gone.
    const std::uint64_t limit = PasteLimits::largestBytes;
    const auto take = [&](std::uint64_t room, xcb_atom_t& type, bool& tooLarge) -> std::optional<QByteArray> {
        Reply<xcb_get_property_reply_t> size(
            xcb_get_property_reply(x.handle, xcb_get_property(x.handle, 0, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!size)
            return std::nullopt;
        if (size->bytes_after > room) {
            tooLarge = true;
            return std::nullopt;
        }
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            x.handle, xcb_get_property(x.handle, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, (size->bytes_after + 3) / 4), nullptr));
        if (!reply)
            return std::nullopt;
        type = reply->type;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QByteArray(bytes, xcb_get_property_value_length(reply.get()));   // in bytes
    };
    xcb_atom_t type = XCB_ATOM_NONE;
    bool tooLarge = false;
    auto whole = take(limit, type, tooLarge);
    if (tooLarge)
        return {std::nullopt, Problem::tooLarge};
    if (!whole)
        return {};
    if (type != incr)
        return {type == target ? std::move(whole) : std::nullopt, std::nullopt};
    // The size announced, at least what comes. Its end is an empty piece; once that much has
    // come, a missed end (the owner gone as it wrote it) costs a short wait, not a failure.
    std::uint32_t announced = 0;
    if (whole->size() >= 4)
        std::memcpy(&announced, whole->constData(), 4);
    if (announced > limit)
        return {std::nullopt, Problem::tooLarge};
    whole->clear();
    for (;;) {
        const bool all = announced > 0 && static_cast<std::uint64_t>(whole->size()) >= announced;
        const auto until = all ? std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(250)) : deadline;
        if (!x.next(until, [&](xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                return change->window == window && change->atom == into && change->state == XCB_PROPERTY_NEW_VALUE;
            })) {
            if (all)
                break;
            return {std::nullopt, x.usable() ? std::optional(Problem::tooSlow) : std::nullopt};
        }
        auto piece = take(limit - static_cast<std::uint64_t>(whole->size()), type, tooLarge);
        if (tooLarge)
            return {std::nullopt, Problem::tooLarge};
        if (!piece)
            return {};
        if (piece->isEmpty())
            break;   // the last, empty piece
        whole->append(*piece);
    }
    return {std::move(whole), std::nullopt};
}

// A window of the connection's own, into whose property an owner's data is asked.
xcb_window_t requestorWindow(const Connection& x)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.handle)).data;
    if (!screen)
        return XCB_WINDOW_NONE;
    const xcb_window_t window = xcb_generate_id(x.handle);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.handle, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    return window;
}

// The owner's text, asked as UTF-8 first and then in the older encodings owners may offer
// instead, all before `deadline` and within the size limit. None when it has no text; a
// problem told with `told`.
Pasted readTextOf(const Connection& x, xcb_window_t window, const char* selection, std::chrono::steady_clock::time_point deadline,
                  std::string (*told)(Problem))
{
    struct Target {
        const char* name;
        bool latin1;
    };
    for (const Target& target : {Target {"UTF8_STRING", false}, Target {"text/plain;charset=utf-8", false}, Target {"STRING", true}}) {
        const xcb_atom_t atom = x.atom(target.name);
        if (!atom)
            continue;
        Answer answer = askOwner(x, window, selection, atom, deadline);
        if (answer.problem)
            return {std::nullopt, told(*answer.problem)};
        if (!answer.bytes)
            continue;
        // As Qt reads a text: a trailing NUL some owners add is no character.
        while (answer.bytes->endsWith('\0'))
            answer.bytes->chop(1);
        return {target.latin1 ? QString::fromLatin1(*answer.bytes) : QString::fromUtf8(*answer.bytes), std::nullopt};
    }
    return {};
}

// `ask` given a connection of its own to the display, a window on it to receive the answers,
// and the deadline of the paste's limits; an empty result when either can't be made.
template<class Ask>
auto askOnOwnConnection(const std::string& display, Ask&& ask)
{
    using Result = std::invoke_result_t<Ask&, const Connection&, xcb_window_t, std::chrono::steady_clock::time_point>;
    const auto deadline = std::chrono::steady_clock::now() + PasteLimits::longest;
    Connection x(display);
    if (!x.usable())
        return Result {};
    const xcb_window_t window = requestorWindow(x);
    if (!window)
        return Result {};
    return ask(x, window, deadline);
}

// The clipboard's (or the selection's) text, within the paste's limits.
Pasted readFromOwner(const std::string& display, const char* selection)
{
    return askOnOwnConnection(display, [selection](const Connection& x, xcb_window_t window, std::chrono::steady_clock::time_point deadline) {
        return readTextOf(x, window, selection, deadline, PasteLimits::problemText);
    });
}

// What a drag from another program carries, asked from its source (the owner of XdndSelection)
// within the paste's limits: its addresses (text/uri-list, as sent) and its text, those asked for.
struct Dropped {
    std::optional<QByteArray> addresses;
    std::optional<QString> text;
    std::optional<std::string> problem;
};

Dropped readFromDragSource(const std::string& display, bool addresses, bool text)
{
    return askOnOwnConnection(display, [addresses, text](const Connection& x, xcb_window_t window, std::chrono::steady_clock::time_point deadline) {
        Dropped dropped;
        if (addresses) {
            if (const xcb_atom_t atom = x.atom("text/uri-list")) {
                Answer answer = askOwner(x, window, "XdndSelection", atom, deadline);
                if (answer.problem)
                    return Dropped {std::nullopt, std::nullopt, PasteLimits::dropProblemText(*answer.problem)};
                dropped.addresses = std::move(answer.bytes);
            }
        }
        if (text) {
            Pasted pasted = readTextOf(x, window, "XdndSelection", deadline, PasteLimits::dropProblemText);
            if (pasted.problem)
                return Dropped {std::nullopt, std::nullopt, std::move(pasted.problem)};
            dropped.text = std::move(pasted.text);
        }
        return dropped;
    });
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

// Whether the clipboard (or the selection) is another program's, on X11: read off the GUI thread.
bool readsOffThread(QClipboard::Mode mode)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Selection ? clipboard->supportsSelection() && !clipboard->ownsSelection() : !clipboard->ownsClipboard();
}

} // namespace

void readText(QObject* context, std::function<void(Pasted)> done, QClipboard::Mode mode)
{
#if defined(KT_HAVE_XCB)
    if (readsOffThread(mode)) {
        const char* selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
        KelvorPlatform::WorkerPool::shared().submit([display = displayName(), selection, context = QPointer<QObject>(context),
                                                     done = std::move(done)]() mutable {
            Pasted pasted = readFromOwner(display, selection);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [context, done = std::move(done), pasted = std::move(pasted)]() mutable {
                    // An owner that gave nothing gave nothing: asking again here, as Qt's
                    // reading would, would hold the window for the same owner.
                    if (context)
                        done(std::move(pasted));
                },
                Qt::QueuedConnection);
        });
        return;
    }
#endif
    (void)context;
    done({readHere(mode), std::nullopt});
}

void tellPasteProblem(QWidget* field, const std::string& problem)
{
    if (!field)
        return;
    QRect caret(field->rect().center(), QSize(1, 1));
    if (auto* line = qobject_cast<QLineEdit*>(field))
        caret = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        caret = plain->cursorRect().translated(plain->viewport()->pos());
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        caret = rich->cursorRect().translated(rich->viewport()->pos());
    QToolTip::showText(field->mapToGlobal(caret.bottomLeft()), QString::fromStdString(problem), field);
}

namespace {

// Qt's fields keep the insertion of a pasted text to themselves.
struct PlainTextInsertion : QPlainTextEdit {
    static void insert(QPlainTextEdit* field, const QMimeData* data) { (field->*(&PlainTextInsertion::insertFromMimeData))(data); }
};
struct RichTextInsertion : QTextEdit {
    static void insert(QTextEdit* field, const QMimeData* data) { (field->*(&RichTextInsertion::insertFromMimeData))(data); }
};

// An editable field whose paste (its key, or its menu's action) would read the clipboard
// through Qt.
bool pastesThroughQt(QObject* object, bool key = false)
{
    auto* field = qobject_cast<QWidget*>(object);
    if (!field || (key && field->property(readsOwnPaste).toBool()))
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return !rich->isReadOnly();
    return false;
}

void pasteInto(QWidget* target, QClipboard::Mode mode = QClipboard::Clipboard)
{
    const auto insert = [field = QPointer<QWidget>(target)](Pasted pasted) {
        if (!field || !pastesThroughQt(field))
            return;
        if (pasted.problem) {
            tellPasteProblem(field, *pasted.problem);
            return;
        }
        if (!pasted.text || pasted.text->isEmpty())
            return;
        QMimeData data;
        data.setText(*pasted.text);
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->insert(*pasted.text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
            PlainTextInsertion::insert(plain, &data);
            plain->ensureCursorVisible();
        } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
            RichTextInsertion::insert(rich, &data);
            rich->ensureCursorVisible();
        }
    };
    readText(target, insert, mode);
}

// The field a middle click pastes into: a one-line field, or a text editor through its viewport.
QWidget* middleClickField(QObject* watched)
{
    if (qobject_cast<QLineEdit*>(watched))
        return static_cast<QWidget*>(watched);
    auto* viewport = qobject_cast<QWidget*>(watched);
    QWidget* parent = viewport ? viewport->parentWidget() : nullptr;
    if ((qobject_cast<QPlainTextEdit*>(parent) || qobject_cast<QTextEdit*>(parent))
        && static_cast<QAbstractScrollArea*>(parent)->viewport() == viewport)
        return parent;
    return nullptr;
}

// A text editor's entry of Qt's standard menu, titled and named as Qt's own are.
template<class Run>
void addEntry(QMenu* menu, QWidget* field, const char* context, const char* title, QKeySequence::StandardKey key, const char* name,
              bool enabled, Run run)
{
    QString text = QCoreApplication::translate(context, title);
    const QString keys = key == QKeySequence::UnknownKey ? QString() : QKeySequence(key).toString(QKeySequence::NativeText);
    if (!keys.isEmpty())
        text += QLatin1Char('\t') + keys;
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    action->setProperty("ktPasteRead", true);
    QObject::connect(action, &QAction::triggered, field, run);
}

template<class Edit>
void fillTextMenu(QMenu* menu, Edit* field, const char* context, bool undo, bool redo, bool selected, bool copyable, bool empty)
{
    const bool editable = !field->isReadOnly();
    if (editable) {
        addEntry(menu, field, context, "&Undo", QKeySequence::Undo, "edit-undo", undo, [field] { field->undo(); });
        addEntry(menu, field, context, "&Redo", QKeySequence::Redo, "edit-redo", redo, [field] { field->redo(); });
        menu->addSeparator();
        addEntry(menu, field, context, "Cu&t", QKeySequence::Cut, "edit-cut", selected && copyable, [field] { field->cut(); });
    }
    addEntry(menu, field, context, "&Copy", QKeySequence::Copy, "edit-copy", selected && copyable, [field] { field->copy(); });
    if (editable) {
        // Whether the owner holds text is not asked: a paste of nothing inserts nothing.
        addEntry(menu, field, context, "&Paste", QKeySequence::Paste, "edit-paste", true, [field] { pasteInto(field); });
        addEntry(menu, field, context, "Delete", QKeySequence::UnknownKey, "edit-delete", selected, [field] {
            if constexpr (std::is_same_v<Edit, QLineEdit>)
                field->del();
            else
                field->textCursor().removeSelectedText();
        });
    }
    menu->addSeparator();
    addEntry(menu, field, context, "Select All", QKeySequence::SelectAll, "select-all", !empty, [field] { field->selectAll(); });
}

class PasteReading final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && readsOffThread(QClipboard::Clipboard)
                && pastesThroughQt(watched, true)) {
                event->accept();
                pasteInto(static_cast<QWidget*>(watched));
                return true;
            }
            break;
        case QEvent::Show:
            // A field's context menu: its Paste reads as the key does.
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && pastesThroughQt(menu->parentWidget())) {
                for (QAction* action : menu->actions()) {
                    if (action->objectName() != QLatin1String("edit-paste") || action->property("ktPasteRead").toBool())
                        continue;
                    action->setProperty("ktPasteRead", true);
                    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                    QObject::connect(action, &QAction::triggered, menu->parentWidget(),
                                     [field = QPointer<QWidget>(menu->parentWidget())] {
                                         if (!field)
                                             return;
                                         if (readsOffThread(QClipboard::Clipboard))
                                             pasteInto(field);
                                         else if (auto* line = qobject_cast<QLineEdit*>(field))
                                             line->paste();
                                         else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
                                             plain->paste();
                                         else if (auto* rich = qobject_cast<QTextEdit*>(field))
                                             rich->paste();
                                     });
                }
            }
            break;
        case QEvent::ContextMenu:
            // Qt's menu asks the owner whether it holds text, on this thread, as it opens.
            if (QWidget* field = middleClickField(watched); field && readsOffThread(QClipboard::Clipboard) && pastesThroughQt(field)
                && !field->property(keepsOwnMenu).toBool()) {
                QMenu* menu = standardMenu(field);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                event->accept();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            // A middle click pastes the selection: at the click, read as a paste is.
            auto* click = static_cast<QMouseEvent*>(event);
            QWidget* field = click->button() == Qt::MiddleButton ? middleClickField(watched) : nullptr;
            if (!field || !readsOffThread(QClipboard::Selection) || !pastesThroughQt(field))
                break;
            if (event->type() == QEvent::MouseButtonRelease) {
                const QPoint at = click->position().toPoint();
                if (auto* line = qobject_cast<QLineEdit*>(field)) {
                    line->deselect();
                    line->setCursorPosition(line->cursorPositionAt(at));
                } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
                    plain->setTextCursor(plain->cursorForPosition(at));
                } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
                    rich->setTextCursor(rich->cursorForPosition(at));
                }
                field->setFocus(Qt::MouseFocusReason);
                pasteInto(field, QClipboard::Selection);
            }
            event->accept();
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

#if defined(KT_HAVE_XCB)

// A drop event's data, which Qt keeps to itself once the event is made.
struct DropEventData : QDropEvent {
    static void replace(QDropEvent* event, const QMimeData* data) { event->*(&DropEventData::m_data) = data; }
};

bool offersText(const QStringList& formats)
{
    return std::any_of(formats.begin(), formats.end(), [](const QString& format) {
        return format.startsWith(QLatin1String("text/plain")) || format == QLatin1String("UTF8_STRING") || format == QLatin1String("STRING")
               || format == QLatin1String("TEXT");
    });
}

// A drag from another program before its drop: the kinds of data its source announced, none of
// the data itself, which only the drop asks for.
class Announced final : public QMimeData {
public:
    explicit Announced(const QStringList& offered)
        : m_formats(offered)
    {
        if (offersText(offered) && !m_formats.contains(QLatin1String("text/plain")))
            m_formats.append(QStringLiteral("text/plain"));
    }
    QStringList formats() const override { return m_formats; }
    bool hasFormat(const QString& format) const override { return m_formats.contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        // Qt's text editors take a drag only with a text that isn't empty: a stand-in, never
        // inserted, for the one the drop brings.
        if (format == QLatin1String("text/plain") && m_formats.contains(format))
            return QStringLiteral(" ");
        return {};
    }

private:
    QStringList m_formats;
};

// Every drag from another program, on X11: while it moves over the window its targets see
// what kinds of data it carries (Announced); its drop asks the source for the data on a
// connection of its own, on a worker, within the paste's limits, while a nested event loop
// keeps the window going (no user input meanwhile: the drop is the one the user made). Qt tells
// the source that the drop is finished once the target has taken it, after the data came, as
// the protocol wants: a source may let go of its data then.
class DropReading final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) || !watched->isWidgetType())
            return false;
        auto* drag = static_cast<QDropEvent*>(event);
        // A drag of this program's own is Qt's; a drag whose data is ours already, too.
        const QMimeData* data = drag->mimeData();
        if (drag->source() || !data || data == m_announced.get() || data == m_dropped.get()
            || QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        if (type != QEvent::Drop) {
            if (m_announcedFor != data || m_announced->formats() != Announced(data->formats()).formats()) {
                m_announced = std::make_unique<Announced>(data->formats());
                m_announcedFor = data;
            }
            DropEventData::replace(drag, m_announced.get());
            return false;
        }
        return readDrop(static_cast<QWidget*>(watched), drag);
    }

private:
    // Main thread: the worker's result comes through a queued call.
    struct Reading {
        std::optional<Dropped> result;
        QEventLoop* loop = nullptr;
    };

    // Whether the drop goes on to its target, its data now ours; true when it was refused here.
    bool readDrop(QWidget* target, QDropEvent* drop)
    {
        const QStringList formats = drop->mimeData()->formats();
        const bool addresses = formats.contains(QLatin1String("text/uri-list"));
        const bool text = offersText(formats);
        const auto refuse = [drop] {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        };
        // A second drop while the first one's data is read (from its source or another) is refused.
        if (m_reading)
            return refuse();
        if (!addresses && !text) {
            // Nothing a target here takes: its kinds of data only, and none asked for.
            m_announced = std::make_unique<Announced>(formats);
            m_announcedFor = drop->mimeData();
            DropEventData::replace(drop, m_announced.get());
            return false;
        }
        auto reading = std::make_shared<Reading>();
        QEventLoop loop;
        reading->loop = &loop;
        KelvorPlatform::WorkerPool::shared().submit([display = displayName(), addresses, text, reading]() mutable {
            Dropped dropped = readFromDragSource(display, addresses, text);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [reading, dropped = std::move(dropped)]() mutable {
                    reading->result = std::move(dropped);
                    if (reading->loop)
                        reading->loop->quit();
                },
                Qt::QueuedConnection);
        });
        const QPointer<QWidget> kept(target);
        m_reading = true;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_reading = false;
        reading->loop = nullptr;
        // Gone meanwhile, or the program ending (which ends every loop).
        if (!kept || !reading->result)
            return refuse();
        Dropped& dropped = *reading->result;
        if (dropped.problem) {
            QWidget* field = middleClickField(kept);
            tellPasteProblem(field ? field : kept.data(), *dropped.problem);
            return refuse();
        }
        if (!dropped.addresses && !dropped.text)
            return refuse();
        auto data = std::make_unique<QMimeData>();
        if (dropped.addresses)
            data->setData(QStringLiteral("text/uri-list"), *dropped.addresses);
        if (dropped.text)
            data->setText(*dropped.text);
        m_dropped = std::move(data);
        DropEventData::replace(drop, m_dropped.get());
        // Its text (as large as a paste's) is let go once the target has taken it.
        QMetaObject::invokeMethod(
            this, [this, taken = m_dropped.get()] {
                if (m_dropped.get() == taken)
                    m_dropped.reset();
            },
            Qt::QueuedConnection);
        return false;
    }

    std::unique_ptr<QMimeData> m_announced;
    const QMimeData* m_announcedFor = nullptr;   // Qt's data of the drag it announces, never read
    std::unique_ptr<QMimeData> m_dropped;        // a drop's data, while its target takes it
    bool m_reading = false;
};

#endif

} // namespace

QMenu* standardMenu(QWidget* field)
{
    if (!readsOffThread(QClipboard::Clipboard)) {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->createStandardContextMenu();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            return plain->createStandardContextMenu();
        if (auto* rich = qobject_cast<QTextEdit*>(field))
            return rich->createStandardContextMenu();
    }
    auto* menu = new QMenu(field);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        fillTextMenu(menu, line, "QLineEdit", line->isUndoAvailable(), line->isRedoAvailable(), line->hasSelectedText(),
                     line->echoMode() == QLineEdit::Normal, line->text().isEmpty());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        fillTextMenu(menu, plain, "QWidgetTextControl", plain->document()->isUndoAvailable(), plain->document()->isRedoAvailable(),
                     plain->textCursor().hasSelection(), true, plain->document()->isEmpty());
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        fillTextMenu(menu, rich, "QWidgetTextControl", rich->document()->isUndoAvailable(), rich->document()->isRedoAvailable(),
                     rich->textCursor().hasSelection(), true, rich->document()->isEmpty());
    }
    return menu;
}

void installPasteReading(QApplication& application)
{
    application.installEventFilter(new PasteReading(&application));
}

void installDropReading(QApplication& application)
{
#if defined(KT_HAVE_XCB)
    application.installEventFilter(new DropReading(&application));
#else
    (void)application;
#endif
}

} // namespace KelvorTrevix::ui::Clipboard
