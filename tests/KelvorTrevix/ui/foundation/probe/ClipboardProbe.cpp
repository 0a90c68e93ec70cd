// Puts a text on the X11 clipboard through Clipboard::copyText and, while this program owns
// the selection, reads it back with xclip. Prints "offered=yes|no" (the hint among the
// offered types), "hint=<…>" and "text=<…>" lines.
//   kt_clipboard_probe TEXT secret|plain
// Or reads, through Clipboard::readText, a text of BYTES bytes that another program (this one,
// as "owner") holds and sends, in pieces (INCR), only once this program's event loop has
// turned TURNS times while the paste was under way: each turn of a 10 ms timer of the loop,
// between the paste's start and its answer, is told to the owner on its input. A loop held
// while the owner is asked never turns, so the owner never answers. Prints "later=yes|no" (the
// reading came after readText returned), "turns=<n>" (the timer's turns while the paste was
// under way), "exact=yes|no" and "size=<n>".
//   kt_clipboard_probe paste BYTES TURNS [OWNER [FIELD]]
// OWNER is how the owner behaves: "answers" (as above), "silent" (never answers), "stalls" (announces
// the pieces and sends none), "endless" (sends pieces without end, its size unannounced) or
// "announces" (announces BYTES and sends them). FIELD is what pastes: "read" (readText itself),
// "line" (Ctrl+V in a one-line field), "middle" (a middle click there, which pastes the
// selection the owner holds too), "plain" (Ctrl+V in a text editor) or "menu" (the editor's
// context menu, then its Paste); for a field it
// also prints "problem=<what the paste said>" and "inserted=<characters>", and always
// "grown=<KiB>", how much the probe's peak memory grew meanwhile.
#include <KelvorTrevix/ui/foundation/Clipboard.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QToolTip>

#include <fstream>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

QString readClipboard(const QString& target)
{
    // xclip waits for an answer without end: on a loaded machine a request can go unanswered,
    // so each read has a time limit and is asked again.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), target});
        QElapsedTimer waited;
        waited.start();
        // xclip asks this program for the data: keep serving events while it runs.
        while (!xclip.waitForFinished(10) && !waited.hasExpired(5000))
            QCoreApplication::processEvents();
        if (xclip.state() != QProcess::NotRunning) {
            std::fprintf(stderr, "xclip -t %s got no answer in 5 s (attempt %d)\n", target.toUtf8().constData(), attempt);
            xclip.kill();
            xclip.waitForFinished(1000);
            continue;
        }
        if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
            return QStringLiteral("<none>");
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }
    return QStringLiteral("<no answer>");
}

// The text held: UTF-8 of one and two bytes, no line break, exactly `bytes` long.
std::string heldText(std::size_t bytes)
{
    std::string text;
    for (std::size_t index = 0; text.size() < bytes; ++index) {
        if (index % 7 == 3 && text.size() + 2 <= bytes)
            text += "\xc3\xa9";
        else
            text += static_cast<char>('a' + index % 26);
    }
    return text;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

// The process's peak resident memory, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Waits until the reader has told `turns` turns of its loop on our input; false when it ended
// first.
bool awaitTurns(int turns)
{
    char told[64];
    for (int heard = 0; heard < turns;) {
        const ssize_t got = ::read(STDIN_FILENO, told, std::min<std::size_t>(sizeof told, static_cast<std::size_t>(turns - heard)));
        if (got <= 0)
            return false;
        heard += static_cast<int>(got);
    }
    return true;
}

// Owns the clipboard; answers one request for UTF-8 text once the reader's loop has turned
// `turns` times, in pieces of 64 KiB, each once the reader has taken the one before (deleted the
// property). Or behaves as `mode` says (see the top).
int own(std::size_t bytes, int turns, const std::string& mode)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD"), utf8 = atom(connection, "UTF8_STRING"),
                     incr = atom(connection, "INCR"), targets = atom(connection, "TARGETS");
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    // The selection too, which a middle click pastes.
    xcb_set_selection_owner(connection, window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owning = owner && owner->owner == window;
    std::free(owner);
    if (!owning)
        return 4;
    std::printf("owning\n");
    std::fflush(stdout);
    // Made when first asked for: an owner that only announces a size may never be.
    std::string text;
    const auto held = [&]() -> const std::string& {
        if (text.empty())
            text = heldText(bytes);
        return text;
    };
    // An endless owner sends pieces of 1 MiB: the paste reaches its size limit in 64 of them,
    // well inside its time limit however busy the machine, and so fails for its size.
    const std::size_t piece = mode == "endless" ? std::size_t(1) << 20 : 64 * 1024;
    std::size_t sent = 0;
    bool sending = false;
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = request->property;
            if (mode == "silent") {
                std::free(event);
                continue;   // never a word
            }
            if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32, 2, offered);
            } else if (request->target == utf8 && !sending) {
                if (!awaitTurns(turns)) {
                    std::free(event);
                    break;   // the reader has gone
                }
                requestor = request->requestor;
                property = request->property;
                const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &watch);
                const std::uint32_t size = mode == "endless" ? 0 : static_cast<std::uint32_t>(bytes);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &size);
                sending = mode != "stalls";
            } else {
                notify.property = XCB_ATOM_NONE;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(connection);
        } else if (type == XCB_PROPERTY_NOTIFY && sending) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (change->window == requestor && change->atom == property && change->state == XCB_PROPERTY_DELETE) {
                // Without end: the text again and again, never the empty piece.
                if (mode == "endless" && sent + piece > held().size())
                    sent = 0;
                const std::size_t length = std::min(piece, held().size() - sent);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8, static_cast<std::uint32_t>(length),
                                    held().data() + sent);
                xcb_flush(connection);
                if (length == 0) {
                    std::free(event);
                    break;   // the empty piece: all sent
                }
                sent += length;
            }
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}

int paste(std::size_t bytes, int turns, const QString& mode, const QString& how)
{
    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("owner"), QString::number(bytes), QString::number(turns), mode});
    if (!owner.waitForReadyRead(10000) || !owner.readLine().startsWith("owning"))
        return 5;
    const long before = peakKiB();
    QElapsedTimer clock;
    clock.start();
    bool returned = false, later = false;
    std::optional<QString> read;
    std::optional<std::string> problem;
    bool done = false;
    // The loop's turns while the paste is under way: after the call that starts it returned,
    // before its answer.
    int turned = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!returned || done)
            return;
        ++turned;
        owner.write("t");
    });
    ticker.start();
    QLineEdit line;
    QPlainTextEdit plain;
    const bool middle = how == QLatin1String("middle");
    const bool menu = how == QLatin1String("menu");
    QWidget* field = how == QLatin1String("line") || middle ? static_cast<QWidget*>(&line)
                   : how == QLatin1String("plain") || menu ? &plain
                                                           : nullptr;
    if (menu) {
        // The editor's context menu, and its Paste.
        KelvorTrevix::ui::Clipboard::installPasteReading(*qApp);
        plain.show();
        const QPoint at(5, 5);
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, plain.viewport()->mapToGlobal(at));
        QApplication::sendEvent(plain.viewport(), &open);
        QAction* paste = nullptr;
        for (QMenu* shown : plain.findChildren<QMenu*>())
            for (QAction* action : shown->actions())
                if (action->objectName() == QLatin1String("edit-paste"))
                    paste = action;
        if (!paste)
            return 7;
        paste->trigger();
        for (QMenu* shown : plain.findChildren<QMenu*>())
            shown->close();
    } else if (middle) {
        KelvorTrevix::ui::Clipboard::installPasteReading(*qApp);
        line.show();
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, line.mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(&line, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, line.mapToGlobal(at), Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&line, &release);
    } else if (field) {
        KelvorTrevix::ui::Clipboard::installPasteReading(*qApp);
        field->show();
        field->activateWindow();
        field->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(field, &release);
    } else {
        KelvorTrevix::ui::Clipboard::readText(&ticker, [&](KelvorTrevix::ui::Clipboard::Pasted pasted) {
            later = returned;
            read = std::move(pasted.text);
            problem = std::move(pasted.problem);
            done = true;
        });
    }
    returned = true;
    const auto inserted = [&] { return field == &line ? line.text().size() : plain.toPlainText().size(); };
    // The owner's answers are bounded by the paste's own deadline of seconds; a minute leaves
    // room for a loaded machine, and a paste never answered ends the probe with 6.
    while (!done && !clock.hasExpired(60000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (field && (inserted() > 0 || QToolTip::isVisible())) {
            done = true;
            later = true;
            if (QToolTip::isVisible())
                problem = QToolTip::text().toStdString();
        }
    }
    // A little longer: what would still come in after the problem shows.
    if (field)
        for (QElapsedTimer settle; !settle.isValid() || !settle.hasExpired(300);) {
            if (!settle.isValid())
                settle.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    const long grown = peakKiB() - before;   // before the text expected is made
    const std::string expected = read ? heldText(bytes) : std::string();
    const bool exact = read && read->toUtf8() == QByteArray(expected.data(), static_cast<qsizetype>(expected.size()));
    std::printf("later=%s\nturns=%d\nexact=%s\nsize=%lld\n", later ? "yes" : "no", turned, exact ? "yes" : "no",
                read ? static_cast<long long>(read->toUtf8().size()) : -1LL);
    std::printf("problem=%s\ninserted=%lld\ngrown=%ld\n", problem.value_or("").c_str(), field ? static_cast<long long>(inserted()) : -1LL,
                grown);
    std::fflush(stdout);
    if (mode != QLatin1String("answers"))
        owner.kill();
    owner.waitForFinished(10000);
    return done ? 0 : 6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "owner") == 0)
        return own(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), argv[4]);
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "paste") == 0) {
        QApplication application(argc, argv);
        return paste(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), QString::fromUtf8(argc > 4 ? argv[4] : "answers"),
                     QString::fromUtf8(argc > 5 ? argv[5] : "read"));
    }
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    const std::string text = argv[1];
    const bool secret = std::strcmp(argv[2], "secret") == 0;
    KelvorTrevix::ui::Clipboard::copyText(text, secret);
    QTimer::singleShot(100, [] {
        const QString hint = readClipboard(QString::fromLatin1(KelvorTrevix::ui::Clipboard::passwordManagerHint));
        const QString copied = readClipboard(QStringLiteral("UTF8_STRING"));
        const QStringList targets = readClipboard(QStringLiteral("TARGETS")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool offered = targets.contains(QString::fromLatin1(KelvorTrevix::ui::Clipboard::passwordManagerHint));
        std::printf("offered=%s\nhint=%s\ntext=%s\n", offered ? "yes" : "no", offered ? hint.toUtf8().constData() : "",
                    copied.toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return application.exec();
}
