#include <KelvorTrevix/model/ai/AIPaneModel.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#if defined(KT_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace KelvorTrevix::ui {

using Answer = AIQuestion::Answer;

namespace {

// Outside text laid out in lines of at most `width` pixels (breaking anywhere when a word is
// longer than a line: URLs), at most `maxLines` of them, the last one ending in "…" when cut.
// The breaks are explicit, so the label shows exactly these lines.
QString fittedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    bool cut = false;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        const auto before = lines.size();
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')) && line.textStart() + line.textLength() < paragraph.size())
                part.chop(1);   // the space a line breaks at
            lines << part;
        }
        layout.endLayout();
        if (cut)
            break;
        if (lines.size() == before) {
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            lines << QString();
        }
    }
    if (cut && !lines.isEmpty()) {
        const QFontMetrics metrics(font);
        QString last = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
        if (!last.endsWith(QStringLiteral("…")))
            last += QStringLiteral("…");
        lines.last() = last;
    }
    return lines.join(QLatin1Char('\n'));
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent = nullptr)
{
    auto* result = plainLabel(text, parent);
    result->setFont(font);
    return result;
}

QFont monoFont()
{
    return systemFont(11.5, QFont::Normal, true);
}

// A box drawn as a rounded rectangle in a colour of the palette, optionally with a border.
class Box : public QFrame {
public:
    Box(std::function<QColor(const QPalette&)> fill, qreal radius, bool border, QWidget* parent = nullptr)
        : QFrame(parent), m_fill(std::move(fill)), m_radius(radius), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(path, m_fill(palette()));
        if (m_border) {
            painter.setPen(QPen(separatorColor(palette()), 1));
            painter.drawPath(path);
        }
    }

private:
    std::function<QColor(const QPalette&)> m_fill;
    qreal m_radius;
    bool m_border;
};

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The tile of sparkles at the top left.
class IconTile : public QWidget {
public:
    explicit IconTile(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, shadeColor(KelvorDesign::Shade::accent, palette()));
        // The symbol's shape in the colour drawn on the accent, which swaps with it between the
        // appearances (white would be lost on the light accent of the dark appearance).
        const QPixmap symbol = Icons::icon("sparkles").pixmap(QSize(18, 18), devicePixelRatioF());
        QImage tinted = symbol.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), themeColor(KelvorDesign::KelvorTheme::onAccent, palette()));
        tint.end();
        painter.drawImage(QRectF(8, 8, 18, 18), tinted);
    }
};

} // namespace

AIConfirmView::AIConfirmView(std::shared_ptr<AIQuestion> question, const KelvorPlatform::Executor& clock, QWidget* parent)
    : QWidget(parent), m_question(std::move(question)), m_clock(clock)
{
    setObjectName(QStringLiteral("ai.confirm"));
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_StyledBackground, false);
    const AIQuestion& q = *m_question;
    const QFont caption = captionFont();
    const QFont mono = monoFont();
    constexpr int inset = 16;
    constexpr int inner = panelWidth - 2 * inset;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: who asks.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(inset, 14, inset, 10);
    header->setSpacing(10);
    header->addWidget(new IconTile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    const QFont titleFont = systemFont(14, QFont::DemiBold);
    auto* title = label(QFontMetrics(titleFont).elidedText(qString(AIPaneModel::confirmTitle(q.client)), Qt::ElideRight, inner - 44),
                        titleFont);
    title->setObjectName(QStringLiteral("ai.confirm.title"));
    titles->addWidget(title);
    auto* subtitle = label(qString(AIPaneModel::confirmSubtitle()), caption);
    subtitle->setObjectName(QStringLiteral("ai.confirm.subtitle"));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(inset, 0, inset, 12);
    details->setSpacing(9);

    // Request box: method, name and place, environment.
    auto* request = new Box([](const QPalette& p) { return p.color(QPalette::Base); }, 8, true);
    request->setObjectName(QStringLiteral("ai.confirm.request"));
    auto* requestRow = new QHBoxLayout(request);
    requestRow->setContentsMargins(8, 8, 8, 8);
    requestRow->setSpacing(8);
    auto* method = new MethodBadge(q.method);
    method->setObjectName(QStringLiteral("ai.confirm.method"));
    requestRow->addWidget(method, 0, Qt::AlignVCenter);

    const std::optional<std::string> environment = q.environment;
    const QFont badgeFont = systemFont(11.5, QFont::DemiBold);
    const QString environmentText = qString(AIPaneModel::visibleText(AIPaneModel::environmentLabel(environment)));
    const KelvorDesign::Shade badgeShade = AIPaneModel::environmentColour(environment);
    m_environment = new Box([badgeShade](const QPalette& p) { return withAlpha(shadeColor(badgeShade, p), 0.14); }, 5, false);
    m_environment->setObjectName(QStringLiteral("ai.confirm.environment"));
    m_environment->setProperty("shade", badgeShade == KelvorDesign::Shade::red ? QStringLiteral("red") : QStringLiteral("green"));
    auto* badgeRow = new QHBoxLayout(m_environment);
    badgeRow->setContentsMargins(7, 1, 7, 1);
    badgeRow->setSpacing(5);
    auto* dot = new Box([badgeShade](const QPalette& p) { return shadeColor(badgeShade, p); }, 3, false);
    dot->setFixedSize(6, 6);
    badgeRow->addWidget(dot, 0, Qt::AlignVCenter);
    // The badge keeps its natural size up to half the box; a longer name is elided.
    const QString badgeText = QFontMetrics(badgeFont).elidedText(environmentText, Qt::ElideRight, inner / 2);
    auto* badgeLabel = label(badgeText, badgeFont);
    badgeLabel->setObjectName(QStringLiteral("ai.confirm.environmentName"));
    badgeRow->addWidget(badgeLabel);
    m_environment->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const int nameWidth = inner - 16 - 16 - method->sizeHint().width() - m_environment->sizeHint().width() - 4;
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    const QFont nameFont = systemFont(13, QFont::DemiBold);
    const QString nameText = qString(AIPaneModel::visibleText(q.name));
    auto* name = label(QFontMetrics(nameFont).elidedText(nameText, Qt::ElideRight, nameWidth), nameFont);
    name->setObjectName(QStringLiteral("ai.confirm.name"));
    names->addWidget(name);
    const QString placeText = qString(AIPaneModel::visibleText(q.place));
    auto* place = label(QFontMetrics(caption).elidedText(placeText, Qt::ElideRight, nameWidth), caption);
    place->setObjectName(QStringLiteral("ai.confirm.place"));
    place->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(place);
    requestRow->addLayout(names, 1);
    requestRow->addSpacing(4);
    requestRow->addWidget(m_environment, 0, Qt::AlignVCenter);
    details->addWidget(request);

    // Note: the same request was allowed elsewhere.
    if (q.note) {
        auto* note = new Box([](const QPalette& p) { return withAlpha(shadeColor(KelvorDesign::Shade::orange, p), 0.15); }, 7, false);
        note->setObjectName(QStringLiteral("ai.confirm.note"));
        auto* noteRow = new QHBoxLayout(note);
        noteRow->setContentsMargins(7, 7, 7, 7);
        noteRow->setSpacing(6);
        noteRow->addWidget(new SymbolView("exclamationmark.triangle.fill", 13, KelvorDesign::Shade::orange), 0, Qt::AlignTop);
        auto* text = label(fittedLines(qString(*q.note), caption, inner - 14 - 19, 2), caption);
        text->setObjectName(QStringLiteral("ai.confirm.noteText"));
        noteRow->addWidget(text, 1);
        details->addWidget(note);
    }

    // Facts: where it goes, what the AI app changed, the start of the body.
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(4);
    const QFontMetrics captionMetrics(caption);
    const QString toText = QCoreApplication::translate("AIConfirmView", "To"), changedText = QCoreApplication::translate("AIConfirmView", "Changed"),
                  bodyText = QCoreApplication::translate("AIConfirmView", "Body"), hostText = QCoreApplication::translate("AIConfirmView", "Host"),
                  userInfoText = QCoreApplication::translate("AIConfirmView", "User info");
    const auto destination = AIPaneModel::destination(q.url);
    const int keyWidth = std::max({captionMetrics.horizontalAdvance(toText), captionMetrics.horizontalAdvance(changedText),
                                   captionMetrics.horizontalAdvance(bodyText), captionMetrics.horizontalAdvance(hostText),
                                   destination && destination->userInfo ? captionMetrics.horizontalAdvance(userInfoText) : 0});
    const int valueWidth = inner - keyWidth - 10;
    int row = 0;
    const auto addFact = [&](const QString& key, QWidget* value) {
        auto* keyLabel = label(key, caption);
        keyLabel->setForegroundRole(QPalette::PlaceholderText);
        keyLabel->setMinimumWidth(keyWidth);
        facts->addWidget(keyLabel, row, 0, Qt::AlignTop | Qt::AlignLeft);
        facts->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    };
    // Where the request goes, from the parsed URL, on its own line: user info in front of an
    // "@" can't pass for the host.
    QFont hostFont = mono;
    hostFont.setBold(true);
    auto* host = label(destination ? fittedLines(qString(AIPaneModel::visibleText(destination->host)), hostFont, valueWidth, 2)
                                   : QCoreApplication::translate("AIConfirmView", "None: the URL can’t be read"),
                       hostFont);
    host->setObjectName(QStringLiteral("ai.confirm.host"));
    addFact(hostText, host);
    if (destination && destination->userInfo) {
        auto* userInfo = label(fittedLines(qString(AIPaneModel::visibleText(*destination->userInfo)), mono, valueWidth, 2), mono);
        userInfo->setObjectName(QStringLiteral("ai.confirm.userInfo"));
        addFact(userInfoText, userInfo);
    }
    auto* url = label(fittedLines(qString(AIPaneModel::visibleText(q.url)), mono, valueWidth, 3), mono);
    url->setObjectName(QStringLiteral("ai.confirm.url"));
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addFact(toText, url);
    if (!q.changes.empty()) {
        auto* lines = new QWidget;
        lines->setObjectName(QStringLiteral("ai.confirm.changes"));
        auto* lineColumn = new QVBoxLayout(lines);
        lineColumn->setContentsMargins(0, 0, 0, 0);
        lineColumn->setSpacing(2);
        for (const auto& change : q.changes)
            lineColumn->addWidget(label(fittedLines(qString(AIPaneModel::visibleText(change)), mono, valueWidth, 2), mono));
        addFact(changedText, lines);
    }
    if (q.body) {
        auto* box = new Box([](const QPalette& p) { return textBackgroundColor(p); }, 6, false);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(6, 6, 6, 6);
        auto* body = label(fittedLines(qString(AIPaneModel::visibleText(*q.body)), mono, valueWidth - 12, 8), mono);
        body->setObjectName(QStringLiteral("ai.confirm.body"));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        boxLayout->addWidget(body);
        addFact(bodyText, box);
    }
    facts->setColumnStretch(1, 1);
    details->addLayout(facts);

    m_countdown = label({}, caption);
    m_countdown->setObjectName(QStringLiteral("ai.confirm.countdown"));
    m_countdown->setForegroundRole(QPalette::PlaceholderText);
    details->addWidget(m_countdown);
    column->addLayout(details);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("ai.confirm.divider"));
    column->addWidget(divider);

    // Buttons at the trailing edge.
    auto* bar = new Box([](const QPalette& p) { return withAlpha(p.color(QPalette::Mid), 0.25); }, 0, false);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(inset, 10, inset, 10);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const auto addButton = [&](const QString& text, const char* name, Answer answer) {
        auto* button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        const std::weak_ptr<AIQuestion> weak = m_question;
        connect(button, &QPushButton::clicked, this, [weak, answer] {
            if (auto shown = weak.lock())
                shown->answer(answer);
        });
        buttons->addWidget(button);
        return button;
    };
    addButton(QCoreApplication::translate("AIConfirmView", "Don’t Send"), "ai.confirm.dontSend", Answer::dontSend);
    addButton(QCoreApplication::translate("AIConfirmView", "Allow Until Quit"), "ai.confirm.allow", Answer::allowUntilQuit);
    auto* send = addButton(QCoreApplication::translate("AIConfirmView", "Send"), "ai.confirm.send", Answer::send);
    send->setDefault(true);
    // The prominent look: the accent, with text that stays readable on it.
    QPalette prominent = send->palette();
    const QColor accent = shadeColor(KelvorDesign::Shade::accent, QGuiApplication::palette());
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, accent);
        prominent.setColor(group, QPalette::ButtonText, accent.lightness() < 160 ? QColor(Qt::white) : QColor(Qt::black));
    }
    send->setPalette(prominent);
    column->addWidget(bar);

    // Return and Escape, once the panel is the active window.
    auto* sendKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    auto* enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    for (auto* key : {sendKey, enterKey})
        connect(key, &QShortcut::activated, send, &QPushButton::click);
    connect(cancelKey, &QShortcut::activated, findChild<QPushButton*>(QStringLiteral("ai.confirm.dontSend")), &QPushButton::click);

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, [this] { updateCountdown(); });
    m_tick->start();
    observe(this, m_question->deadline.changed, [this] { updateCountdown(); });
    updateCountdown();
    applyColours();
}

void AIConfirmView::stopCountdown()
{
    m_tick->stop();
    m_stopped = true;
}

void AIConfirmView::updateCountdown()
{
    if (m_stopped)
        return;
    const long long seconds = AIPaneModel::countdownSeconds(m_question->deadline.get(), m_clock.now());
    m_countdown->setText(qString(AIPaneModel::countdownText(seconds)));
}

void AIConfirmView::applyColours()
{
    if (auto* badge = findChild<QLabel*>(QStringLiteral("ai.confirm.environmentName"))) {
        QPalette colours = badge->palette();
        const QColor ink = shadeColor(AIPaneModel::environmentColour(m_question->environment), palette());
        colours.setColor(QPalette::WindowText, inkOnWash(ink, withAlpha(ink, 0.14), palette()));
        badge->setPalette(colours);
    }
    if (auto* divider = findChild<QFrame*>(QStringLiteral("ai.confirm.divider"))) {
        divider->setAutoFillBackground(true);
        QPalette colours = divider->palette();
        colours.setColor(QPalette::Window, separatorColor(palette()));
        divider->setPalette(colours);
        divider->setFrameShape(QFrame::NoFrame);
    }
}

void AIConfirmView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void AIConfirmView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(separatorColor(palette()), 1));
    painter.drawPath(shape);
}

namespace {

// The panel window: a press makes it active so that its keys work.
class PanelWindow : public QWidget {
public:
    PanelWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("ai.confirm.window"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void watchPresses()
    {
        for (auto* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            activate();
        return QWidget::eventFilter(watched, event);
    }
    // A press on the background (or on a text that is not selectable) can drag the panel.
    void mousePressEvent(QMouseEvent* event) override
    {
        activate();
        if (event->button() == Qt::LeftButton)
            m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_grab && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - *m_grab);
        QWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_grab.reset();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::optional<QPoint> m_grab;
    void activate()
    {
        if (!isActiveWindow()) {
            raise();
            activateWindow();
        }
    }
};

// On X11, a window on every workspace: _NET_WM_DESKTOP 0xFFFFFFFF, set before it is mapped.
void showOnEveryWorkspace(QWidget* window)
{
#if defined(KT_HAVE_XCB)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_WM_DESKTOP";
    const auto cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const std::uint32_t all = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), reply->atom,
                        XCB_ATOM_CARDINAL, 32, 1, &all);
    std::free(reply);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

} // namespace

AIConfirmPanel::AIConfirmPanel(const KelvorPlatform::Executor& clock) : m_clock(clock) {}

AIConfirmPanel::~AIConfirmPanel()
{
    delete m_window.data();
}

void AIConfirmPanel::show(const std::shared_ptr<AIQuestion>& question)
{
    close(nullptr);
    if (!question)
        return;
    auto* window = new PanelWindow;
    window->setWindowTitle(qString(AIPaneModel::confirmTitle(question->client)));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new AIConfirmView(question, m_clock);
    layout->addWidget(view);
    window->watchPresses();
    window->adjustSize();
    const QSize size(AIConfirmView::panelWidth, window->sizeHint().height());
    window->setFixedSize(size);
    // Rounded like its content; outside the corners nothing is drawn.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 13, 13);
    window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center().x() + 1 - size.width() / 2, area.top() + 40);
    }
    window->winId();
    showOnEveryWorkspace(window);
    window->show();
    m_window = window;
    m_showing = question->id;
}

void AIConfirmPanel::close(const AIQuestion* question)
{
    if (question && (!m_showing || *m_showing != question->id))
        return;
    if (m_window) {
        // Deleted later: a close can come from inside one of its buttons' clicks. Until then it
        // no longer reads the clock, which may go first.
        if (auto* view = m_window->findChild<AIConfirmView*>())
            view->stopCountdown();
        m_window->hide();
        m_window->deleteLater();
    }
    m_window = nullptr;
    m_showing.reset();
}

std::shared_ptr<AIConfirmPanel> installAIConfirmPanel(AppModel& model)
{
    auto panel = std::make_shared<AIConfirmPanel>(model.executor());
    model.aiPresenter = panel;
    return panel;
}

} // namespace KelvorTrevix::ui
