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
// Or drops on TARGET ("line", "plain", "code" or "import") another program's drag, whose source
// (this one, as "source") holds a text of BYTES bytes (for "import", an address) and hands it
// over after DELAY ms as SOURCE says (the OWNER kinds above); prints the same lines (see drop).
//   kt_clipboard_probe drop BYTES DELAY SOURCE TARGET
// Or middle-clicks inside a mark of a marked FIELD, the selection held by HOLDER (see middleClickInMark).
//   kt_clipboard_probe middle FIELD own|other
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <KelvorTrevix/ui/shell/ImportView.h>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QTextCursor>
#include <QProcess>
#include <QTimer>
#include <QToolTip>

#include <fstream>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Answers requests for the selection the connection's window owns: TARGETS, and for each of
// `served` the held text (announced as `size` bytes, made only when its first piece is sent)
// once `ready` says so (false: the reader has gone), in pieces of 64 KiB, each once the reader
// has taken the one before (deleted the property); or as `mode` says (see the top). Events of other kinds go to `other`, which
// says when to stop; without it, the last piece sent ends the answering.
void answer(xcb_connection_t* connection, const std::vector<xcb_atom_t>& served, std::size_t size,
            const std::function<const std::string&()>& held, const std::function<bool()>& ready, const std::string& mode,
            const std::function<bool(xcb_generic_event_t*)>& other = {})
{
    const xcb_atom_t incr = atom(connection, "INCR"), targets = atom(connection, "TARGETS");
    // An endless owner sends pieces of 1 MiB: the paste reaches its size limit in 64 of them,
    // well inside its time limit however busy the machine, and so fails for its size.
    const std::size_t piece = mode == "endless" ? std::size_t(1) << 20 : 64 * 1024;
    std::size_t sent = 0;
    bool sending = false;
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE, type = XCB_ATOM_NONE;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const int kind = event->response_type & 0x7f;
        const bool isServed = [&] {
            if (kind != XCB_SELECTION_REQUEST)
                return false;
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            return std::find(served.begin(), served.end(), request->target) != served.end();
        }();
        if (kind == XCB_SELECTION_REQUEST) {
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
                std::vector<xcb_atom_t> offered {targets};
                offered.insert(offered.end(), served.begin(), served.end());
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32,
                                    static_cast<std::uint32_t>(offered.size()), offered.data());
            } else if (isServed && !sending) {
                if (!ready()) {
                    std::free(event);
                    break;   // the reader has gone
                }
                requestor = request->requestor;
                property = request->property;
                type = request->target;
                const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &watch);
                const std::uint32_t announced = mode == "endless" ? 0 : static_cast<std::uint32_t>(size);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &announced);
                sending = mode != "stalls";
            } else {
                notify.property = XCB_ATOM_NONE;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(connection);
        } else if (kind == XCB_PROPERTY_NOTIFY && sending) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (change->window == requestor && change->atom == property && change->state == XCB_PROPERTY_DELETE) {
                // Without end: the text again and again, never the empty piece.
                if (mode == "endless" && sent + piece > held().size())
                    sent = 0;
                const std::size_t length = std::min(piece, held().size() - sent);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, static_cast<std::uint32_t>(length),
                                    held().data() + sent);
                xcb_flush(connection);
                sent += length;
                if (length == 0) {
                    sending = false;   // the empty piece: all sent
                    if (!other) {
                        std::free(event);
                        break;
                    }
                }
            }
        } else if (other && other(event)) {
            std::free(event);
            break;
        }
        std::free(event);
    }
}

// Owns the clipboard and the selection (which a middle click pastes) and answers one request
// for UTF-8 text with a text of `bytes` bytes (or `given`), once the reader's loop has turned
// `turns` times, as `mode` says.
int own(std::size_t bytes, int turns, const std::string& mode, const std::string& given = {})
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD"), utf8 = atom(connection, "UTF8_STRING");
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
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
            text = given.empty() ? heldText(bytes) : given;
        return text;
    };
    answer(connection, {utf8}, given.empty() ? bytes : given.size(), held, [turns] { return awaitTurns(turns); }, mode);
    xcb_disconnect(connection);
    return 0;
}

// The address a drag of addresses carries, and the text list it goes as.
constexpr const char* draggedAddress = "https://example.invalid/dropped.json";

// Another program's drag (XDND, version 5) over the window `target` at (x, y) of the screen, and
// its drop: a text of `bytes` bytes ("text") or an address ("addresses"), held by the source
// (XdndSelection) and handed over as `mode` says, the way an owner of the clipboard does. Prints
// "accepted=yes|no" (the target's answer to the drag's position), then "finished=yes|no" and
// "taken=yes|no" (the target finished the drop, and took it) once the target says so.
int drag(std::size_t bytes, int delay, const std::string& mode, xcb_window_t target, int x, int y, const std::string& carries)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t selection = atom(connection, "XdndSelection");
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    const bool addresses = carries == "addresses";
    const std::vector<xcb_atom_t> served = addresses ? std::vector {atom(connection, "text/uri-list")}
                                                     : std::vector {atom(connection, "UTF8_STRING"), atom(connection, "text/plain;charset=utf-8")};
    std::string text;
    const auto held = [&]() -> const std::string& {
        if (text.empty())
            text = addresses ? std::string(draggedAddress) + "\r\n" : heldText(bytes);
        return text;
    };
    const auto message = [&](const char* type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = atom(connection, type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    };
    const xcb_atom_t status = atom(connection, "XdndStatus"), finished = atom(connection, "XdndFinished");
    message("XdndEnter", {window, 5u << 24, served[0], served.size() > 1 ? served[1] : XCB_ATOM_NONE, XCB_ATOM_NONE});
    message("XdndPosition", {window, 0, static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y), XCB_CURRENT_TIME,
                             atom(connection, "XdndActionCopy")});
    bool dropped = false;
    const auto late = [delay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        return true;
    };
    answer(connection, served, addresses ? std::strlen(draggedAddress) + 2 : bytes, held, late, mode, [&](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* said = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (said->type == status && !dropped) {
            const bool accepted = said->data.data32[1] & 1;
            std::printf("accepted=%s\n", accepted ? "yes" : "no");
            std::fflush(stdout);
            if (!accepted) {
                message("XdndLeave", {window, 0, 0, 0, 0});
                return true;
            }
            dropped = true;
            message("XdndDrop", {window, 0, XCB_CURRENT_TIME, 0, 0});
            return false;
        }
        if (said->type == finished) {
            std::printf("finished=yes\ntaken=%s\n", said->data.data32[1] & 1 ? "yes" : "no");
            std::fflush(stdout);
            return true;
        }
        return false;
    });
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

// A drop of another program's drag (this one, as "source") on a target of the window: "line"
// (a one-line field), "plain" (a text editor), "code" (the code editor) or "import" (the Import
// sheet's drop zone, the drag carrying an address). Prints what paste does, with "turned=<n>"
// (the 10 ms timer's turns while the source waited to hear that its drop was finished), "exact=yes|no"
// (the field holds the dragged text) or "addresses=<the import's problem line>" (the dropped
// address reached the import), and the source's lines ("accepted", "finished", "taken").
int drop(std::size_t bytes, int delay, const QString& mode, const QString& how)
{
    KelvorTrevix::ui::Clipboard::installPasteReading(*qApp);
    KelvorTrevix::ui::Clipboard::installDropReading(*qApp);
    std::optional<KelvorTrevix::ui::Stage> stage;
    std::unique_ptr<QWidget> shown;
    QWidget* target = nullptr;
    std::function<QString()> text;
    std::function<QString()> problemLine;
    if (how == QLatin1String("line")) {
        auto* line = new QLineEdit;
        shown.reset(line);
        target = line;
        text = [line] { return line->text(); };
    } else if (how == QLatin1String("plain")) {
        auto* plain = new QPlainTextEdit;
        shown.reset(plain);
        target = plain->viewport();
        text = [plain] { return plain->toPlainText(); };
    } else if (how == QLatin1String("code")) {
        auto* code = new KelvorTrevix::ui::CodeTextView;
        code->setEditable(true);
        shown.reset(code);
        target = code->editor()->viewport();
        text = [code] { return QString::fromStdString(code->text()); };
    } else if (how == QLatin1String("import")) {
        stage.emplace();
        auto* view = new KelvorTrevix::ui::ImportView(stage->model(), nullptr);
        shown.reset(view);
        target = view->dropZone();
        text = [] { return QString(); };
        problemLine = [view] { return view->problemLabel()->text(); };
    } else {
        return 2;
    }
    shown->resize(std::max(shown->sizeHint().width(), 300), std::max(shown->sizeHint().height(), 60));
    shown->show();
    for (QElapsedTimer waited; !waited.isValid() || (!shown->windowHandle()->isExposed() && !waited.hasExpired(5000));) {
        if (!waited.isValid())
            waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QPoint at = target->mapToGlobal(target->rect().center());
    QProcess source;
    source.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("source"), QString::number(bytes), QString::number(delay), mode,
                  QString::number(shown->window()->winId()), QString::number(at.x()), QString::number(at.y()),
                  problemLine ? QStringLiteral("addresses") : QStringLiteral("text")});
    if (!source.waitForStarted(10000))
        return 5;
    const long before = peakKiB();
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longest = 0;
    int ticks = 0, turned = 0;
    QString said;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
        ++ticks;
        // The source has dropped and waits to hear that the drop is finished.
        said += QString::fromUtf8(source.readAllStandardOutput());
        if (said.contains(QLatin1String("accepted=yes")) && !said.contains(QLatin1String("finished=")))
            ++turned;
    });
    ticker.start();
    std::optional<std::string> problem;
    const auto done = [&] {
        if (QToolTip::isVisible())
            problem = QToolTip::text().toStdString();
        return source.state() == QProcess::NotRunning
               && (problem || !text().isEmpty() || (problemLine && !problemLine().isEmpty()) || !said.contains(QLatin1String("taken=yes")));
    };
    while (!done() && !clock.hasExpired(15000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        said += QString::fromUtf8(source.readAllStandardOutput());
        if (stage)
            stage->settle();
    }
    said += QString::fromUtf8(source.readAllStandardOutput());
    const long grown = peakKiB() - before;
    const std::string expected = heldText(bytes);
    const QString held = text();
    std::printf("ticks=%d\nturned=%d\nlongest=%lld\nexact=%s\nsize=%lld\n", ticks, turned, static_cast<long long>(longest),
                held.toUtf8() == QByteArray(expected.data(), static_cast<qsizetype>(expected.size())) ? "yes" : "no",
                held.isEmpty() ? -1LL : static_cast<long long>(held.toUtf8().size()));
    std::printf("problem=%s\ninserted=%lld\ngrown=%ld\n", problem.value_or("").c_str(), static_cast<long long>(held.size()), grown);
    if (problemLine)
        std::printf("addresses=%s\n", problemLine().toUtf8().constData());
    std::printf("%s", said.toUtf8().constData());
    std::fflush(stdout);
    if (source.state() != QProcess::NotRunning) {
        source.kill();
        source.waitForFinished(5000);
        return 6;
    }
    return 0;
}

// A middle click inside the mark of a field showing "a\u202Eb" with marks ("line": a marked line
// edit, "address": the address field, "code": the code editor), the selection holding the
// mark's six letters: this program's own ("own") or another program's ("other"). Prints
// "exact=<the field's exact text, its UTF-8 in hexadecimal>".
int middleClickInMark(const QString& how, const QString& holder)
{
    using namespace KelvorTrevix;
    using namespace KelvorTrevix::ui;
    Clipboard::installPasteReading(*qApp);
    const std::string letters = "\\u202E";
    QProcess owner;
    if (holder == QLatin1String("other")) {
        owner.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("owner"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("answers"), QString::fromStdString(letters)});
        if (!owner.waitForReadyRead(10000) || !owner.readLine().startsWith("owning"))
            return 5;
    } else {
        QGuiApplication::clipboard()->setText(QString::fromStdString(letters), QClipboard::Selection);
    }
    const std::string before = "a\u202Eb";
    std::unique_ptr<QWidget> shown;
    QWidget* pointer = nullptr;
    std::function<std::string()> exact;
    std::function<std::optional<QPoint>(int)> pointAt;
    auto kept = std::make_shared<std::string>(before);
    const auto inEditor = [](QPlainTextEdit* editor) {
        return [editor](int position) -> std::optional<QPoint> {
            QTextCursor at(editor->document());
            at.setPosition(position);
            editor->setTextCursor(at);
            const QRect caret = editor->cursorRect(at);
            for (int x = caret.x() - 4; x <= caret.x() + 4; ++x)
                if (editor->cursorForPosition(QPoint(x, caret.center().y())).position() == position)
                    return QPoint(x, caret.center().y());
            return std::nullopt;
        };
    };
    if (how == QLatin1String("line")) {
        auto* line = new QLineEdit;
        shown.reset(line);
        showMarked(line, before);
        copyExactText(line, [kept] { return *kept; });
        QObject::connect(line, &QLineEdit::textEdited, line, [line, kept] { *kept = markedEdit(line, *kept); });
        pointer = line;
        exact = [kept] { return *kept; };
        pointAt = [line](int position) -> std::optional<QPoint> {
            line->setCursorPosition(position);
            for (int x = 0; x < line->width(); ++x)
                if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == position)
                    return QPoint(x, line->height() / 2);
            return std::nullopt;
        };
    } else if (how == QLatin1String("address")) {
        auto* field = new VariableTextField;
        field->setText(before);
        shown.reset(field);
        pointer = field->viewport();
        exact = [field] { return field->text(); };
        pointAt = inEditor(field);
    } else if (how == QLatin1String("code")) {
        auto* code = new CodeTextView;
        code->setEditable(true);
        code->setText(before);
        code->resize(400, 200);
        shown.reset(code);
        pointer = code->editor()->viewport();
        exact = [code] { return code->text(); };
        pointAt = inEditor(code->editor());
    } else {
        return 2;
    }
    shown->show();
    shown->activateWindow();
    for (QElapsedTimer waited; !waited.isValid() || (!shown->windowHandle()->isExposed() && !waited.hasExpired(5000));) {
        if (!waited.isValid())
            waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const auto at = pointAt(3);   // inside the mark, after "\u"
    if (!at)
        return 7;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(*at), pointer->mapToGlobal(QPointF(*at)), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pointer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(*at), pointer->mapToGlobal(QPointF(*at)), Qt::MiddleButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pointer, &release);
    for (QElapsedTimer waited; !waited.isValid() || (exact() == before && !waited.hasExpired(10000));) {
        if (!waited.isValid())
            waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // In hexadecimal: a mark's letters and the control it stands for show alike.
    const std::string result = exact();
    std::printf("exact=%s\n", QByteArray(result.data(), static_cast<qsizetype>(result.size())).toHex().constData());
    std::fflush(stdout);
    if (owner.state() != QProcess::NotRunning) {
        owner.kill();
        owner.waitForFinished(5000);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 9 && std::strcmp(argv[1], "source") == 0)
        return drag(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), argv[4], static_cast<xcb_window_t>(std::strtoul(argv[5], nullptr, 10)),
                    std::atoi(argv[6]), std::atoi(argv[7]), argv[8]);
    if (argc == 6 && std::strcmp(argv[1], "drop") == 0) {
        QApplication application(argc, argv);
        return drop(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), QString::fromUtf8(argv[4]), QString::fromUtf8(argv[5]));
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "owner") == 0)
        return own(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), argv[4], argc == 6 ? argv[5] : "");
    if (argc == 4 && std::strcmp(argv[1], "middle") == 0) {
        QApplication application(argc, argv);
        return middleClickInMark(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    }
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
