/*
 * Shows the unary call of one connection tab and rebuilds itself whenever the session state, the
 * call, the chosen part, the scripts or the connection changes. Refresh discards the old content
 * widget and builds one of four layouts; the result layout puts a bar with status, info line and
 * part picker over the widget of the chosen part. A pick in that bar is only written to the tab,
 * whose change signal leads back to refresh. Between signals a one-second timer rewrites just the
 * info line. The tab is held weakly, so refresh and the callbacks lock it before use.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace texts = GRPCViewTexts;
using Layout = GRPCViewTexts::ResponseLayout;

namespace {

// An empty list gives a "None" label under its own object name instead of a table. The parent may
// be null, as in the metadata and trailers parts, where padded's layout takes the widget over.
QWidget* headerList(const std::vector<TrevixKit::HTTPHeader>& headers, QWidget* parent)
{
    if (headers.empty()) {
        auto* none = plainLabel(QCoreApplication::translate("GRPCViews", "None"), parent);
        none->setObjectName(QStringLiteral("grpc.headersNone"));
        none->setFont(systemFont(12, QFont::Normal, true));
        setSecondary(none);
        return none;
    }
    auto* table = new HeaderTable(headers, parent);
    table->setObjectName(QStringLiteral("grpc.headers"));
    table->setFont(systemFont(12, QFont::Normal, true));
    return table;
}

// A part with a 16 pt margin, its content at the top.
QWidget* padded(QWidget* content, bool fill)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    // With fill the content gets all the height and no stretch follows. Without it the stretch
    // below takes the spare height, so a one-line "None" label stays at the top.
    column->addWidget(content, fill ? 1 : 0);
    if (!fill)
        column->addStretch();
    return holder;
}

} // namespace

GRPCResponseView::GRPCResponseView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("grpc.response"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The signals are listed by address so that one loop can attach the same refresh to each of
    // them.
    for (auto* signal : {&tab->session()->stateChanged, &tab->session()->callChanged, &tab->responsePart.changed,
                         &tab->scripts.changed, &tab->connectionChanged()})
        observe(this, *signal, [this] { refresh(); });
    // A running call's elapsed time grows between events.
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, [this] {
        auto tab = m_tab.lock();
        // Only the label's text changes here, so the rest of the pane is not rebuilt every second.
        // The timer runs as long as the view does, and a tick does nothing when another layout is
        // shown (m_info is null) or the call has its end time.
        if (tab && m_info && tab->session()->call() && !tab->session()->call()->endedAt)
            m_info->setText(qString(texts::infoText(*tab->session()->call(), std::chrono::system_clock::now())));
    });
    timer->start();
    refresh();
}

void GRPCResponseView::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each paint from the current palette, so none has to be stored or
    // updated.
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(KelvorDesign::KelvorTheme::surface, palette()));
}

// A locale change rebuilds too, because the texts are translated while the widgets are being made.
void GRPCResponseView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The status colour and the divider come from the palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange)
        refresh();
}

// Once the tab is gone this returns early and leaves the last content standing.
void GRPCResponseView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    if (m_content) {
        // Out of the tree at once, so nothing finds the old parts before they go.
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        // Deletion waits for the event loop because refresh can be reached from inside the old
        // content: a pick in the part picker sets responsePart, whose change signal calls refresh
        // while the picker's callback is still on the stack.
        m_content->deleteLater();
    }
    // The label belonged to the content just dropped. Null keeps the timer away from it until
    // makeResult sets a new one.
    m_info = nullptr;
    const auto& session = *tab->session();
    const auto& method = tab->connection()->method;
    // Each case must leave a new widget in m_content, since it is added to the column after the
    // switch. The failure case reads the state's ending and the result case reads the call and its
    // status without a test, so both rely on responseLayout choosing them only when those exist.
    switch (texts::responseLayout(session.state(), session.call())) {
    case Layout::progress: {
        m_content = new QWidget(this);
        auto* column = new QVBoxLayout(m_content);
        column->setSpacing(10);
        column->addStretch();
        column->addWidget(new StatusSpinner(m_content), 0, Qt::AlignHCenter);
        auto* line = plainLabel(qString(texts::progressText(method)), m_content);
        line->setObjectName(QStringLiteral("grpc.progress"));
        setSecondary(line);
        column->addWidget(line, 0, Qt::AlignHCenter);
        column->addStretch();
        break;
    }
    case Layout::failure: {
        m_content = new QWidget(this);
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        auto* title = GRPCStyle::symbolLabel(QCoreApplication::translate("GRPCViews", "Couldn’t call"), "exclamationmark.triangle.fill", KelvorDesign::Shade::red, m_content);
        title->setObjectName(QStringLiteral("grpc.failureTitle"));
        title->setFont(headlineFont());
        // symbolLabel returns the label inside its row, so the row, the label's parent, is what
        // goes into the column. Adding the label alone would leave the symbol behind.
        column->addWidget(title->parentWidget());
        // An ending without a reason shows an empty text under the title.
        auto* text = plainLabel(qString(session.state().ending->reason().value_or("")), m_content);
        text->setObjectName(QStringLiteral("grpc.failure"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(text);
        column->addStretch();
        break;
    }
    case Layout::result: m_content = makeResult(*tab); break;
    case Layout::beforeCall:
        m_content = new EmptyNote("play.circle", QCoreApplication::translate("GRPCViews", "No response yet"), qString(texts::beforeCallMessage(method)), this);
        m_content->setObjectName(QStringLiteral("grpc.beforeCall"));
        break;
    }
    m_column->addWidget(m_content, 1);
}

// Needs a call with a status. Besides returning the widget it sets m_info, which the timer then
// keeps up to date.
QWidget* GRPCResponseView::makeResult(ConnectionTab& tab)
{
    const auto& call = *tab.session()->call();
    auto* result = new QWidget(this);
    auto* column = new QVBoxLayout(result);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(result);
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto* status = plainLabel(qString(call.status->codeText()), bar);
    status->setObjectName(QStringLiteral("grpc.status"));
    status->setFont(headlineFont());
    // Code 0 is gRPC's OK and shows green; any other code, such as 5, shows red.
    GRPCStyle::setShade(status, call.status->code == 0 ? KelvorDesign::Shade::green : KelvorDesign::Shade::red);
    row->addWidget(status);
    m_info = plainLabel(qString(texts::infoText(call, std::chrono::system_clock::now())), bar);
    m_info->setObjectName(QStringLiteral("grpc.info"));
    setSecondary(m_info);
    row->addWidget(m_info);
    row->addStretch();
    // The segments must stand in the order of allGRPCResponseParts, because the picker's index is
    // used as an index into that array in both directions.
    auto* parts = new SegmentedOrMenu({QCoreApplication::translate("GRPCViews", "Message"), qString(texts::metadataTitle(call.metadata.size())),
                                       qString(texts::trailersTitle(call.trailers.size())), qString(texts::testsTitle(*tab.scripts))},
                                      QCoreApplication::translate("GRPCViews", "Part"), bar);
    parts->setObjectName(QStringLiteral("grpc.responsePart"));
    // Finds the segment of the tab's current part: if it is the third entry, n is 2 and so is the
    // index. A part not in the array would leave the first segment selected.
    int index = 0;
    for (std::size_t n = 0; n < allGRPCResponseParts.size(); ++n)
        if (allGRPCResponseParts[n] == *tab.responsePart)
            index = static_cast<int>(n);
    parts->setCurrentIndex(index);
    // Attached after the index is set, so restoring the selection cannot be taken for a pick. The
    // pick is kept in the tab, not in this widget, and so outlives the rebuild it causes.
    parts->onChosen = [this](int chosen) {
        if (auto tab = m_tab.lock())
            tab->responsePart.set(allGRPCResponseParts[static_cast<std::size_t>(chosen)]);
    };
    row->addWidget(parts);
    column->addWidget(bar);
    auto* divider = new QWidget(result);
    divider->setFixedHeight(1);
    // A plain QWidget paints no background of its own; with this flag the one-pixel strip is
    // filled with the Window colour set below.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, separatorColor(palette()));
    divider->setPalette(line);
    column->addWidget(divider);
    auto* part = makePart(tab);
    // makePart returns widgets without a parent, so ownership passes to the result here.
    part->setParent(result);
    column->addWidget(part, 1);
    return result;
}

// Builds the widget for the chosen part, with no parent. For the message part a response comes
// first, whatever the status; then a non-zero status; and last a note for a call that ended with
// code 0 and no message.
QWidget* GRPCResponseView::makePart(ConnectionTab& tab)
{
    const auto& call = *tab.session()->call();
    switch (*tab.responsePart) {
    case GRPCResponsePart::message:
        if (call.response) {
            const std::string shown = texts::responseMessageText(call.response->json);
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            column->setContentsMargins(12, 12, 12, 12);
            column->setSpacing(6);
            auto* text = new CodeTextView;
            text->setIdentifier(QStringLiteral("grpc.responseMessage"));
            text->setLanguage(CodeLanguage::json);
            text->setEditable(false);
            text->setWraps(true);
            text->setText(shown);
            column->addWidget(new CardBackground(text, holder), 1);
            auto* copy = new QPushButton(Icons::icon("doc.on.doc"), QCoreApplication::translate("GRPCViews", "Copy"), holder);
            copy->setObjectName(QStringLiteral("grpc.copyMessage"));
            // The text is captured by value, so the button copies exactly what is displayed and
            // does not depend on the call object still being there.
            connect(copy, &QPushButton::clicked, holder, [shown] { Clipboard::copyText(shown, false); });
            column->addWidget(copy, 0, Qt::AlignRight);
            return holder;
        }
        if (call.status->code != 0) {
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(6);
            auto* message = plainLabel(qString(texts::statusMessageText(*call.status)), holder);
            message->setObjectName(QStringLiteral("grpc.statusMessage"));
            message->setWordWrap(true);
            message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            column->addWidget(message);
            // Trailers are repeated under the status text of a failed call. When there are none
            // the heading is left out too, unlike in the trailers part, which shows "None".
            if (!call.trailers.empty()) {
                column->addSpacing(6);
                auto* heading = plainLabel(QCoreApplication::translate("GRPCViews", "Trailers"), holder);
                QFont font = captionFont();
                font.setWeight(QFont::DemiBold);
                heading->setFont(font);
                setSecondary(heading);
                column->addWidget(heading);
                column->addWidget(headerList(call.trailers, holder));
            }
            column->addStretch(1);
            return holder;
        }
        return new EmptyNote("tray", QCoreApplication::translate("GRPCViews", "No message"), QCoreApplication::translate("GRPCViews", "The call ended without a message."));
    // The fill flag mirrors headerList's choice: a table fills the height, the "None" label does
    // not.
    case GRPCResponsePart::metadata: return padded(headerList(call.metadata, nullptr), !call.metadata.empty());
    case GRPCResponsePart::trailers: return padded(headerList(call.trailers, nullptr), !call.trailers.empty());
    case GRPCResponsePart::tests:
        return new TestResultsView(tab.scripts->tests, tab.scripts->errors, qString(texts::testsEmptyMessage()));
    }
    // Reached only by a value outside the four cases. It still returns a widget because makeResult
    // calls setParent on the result without a test.
    return new QWidget;
}

} // namespace KelvorTrevix::ui
