/*
 * Shows a response body under a toolbar that picks the mode, wraps lines, copies and saves. Each
 * change of mode runs rebuild(), which has prepare() classify, format and decode the body and
 * present() build widgets from the result. Small bodies go through both steps at once; large ones
 * are prepared on a worker thread, and the result comes back through the event loop, with
 * m_generation telling whether it is still wanted. Widgets are touched on the GUI thread alone.
 * Copying and saving use the response itself and not what is shown.
 */
#include <KelvorTrevix/ui/request/ResponseBodyView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/request/ResponseHTMLPreview.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/SegmentButton.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QPointer>

#include <thread>

namespace KelvorTrevix::ui {

namespace {

QString modeTitle(BodyMode mode)
{
    switch (mode) {
    case BodyMode::pretty:
        return QCoreApplication::translate("ResponseBodyView", "Pretty");
    case BodyMode::raw:
        return QCoreApplication::translate("ResponseBodyView", "Raw");
    case BodyMode::preview:
        return QCoreApplication::translate("ResponseBodyView", "Preview");
    }
    return {};
}

// Compares with the model's English labels. The literals are repeated in translate() because Qt's
// tool for collecting texts finds literals only; a label not listed, such as "JSON", comes back
// unchanged.
QString kindText(const std::string& kind)
{
    // "JSON", "HTML" and "XML" are names, the others words of the interface.
    if (kind == "Image")
        return QCoreApplication::translate("ResponseBodyView", "Image");
    if (kind == "Text")
        return QCoreApplication::translate("ResponseBodyView", "Text");
    if (kind == "Binary")
        return QCoreApplication::translate("ResponseBodyView", "Binary");
    return qString(kind);
}

QToolButton* toolButton(const char* symbol, const QString& help, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Icons::icon(symbol));
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

// Carries a result from prepare() to present(), across threads for a large body. The picture is a
// QImage, as a QPixmap belongs to the GUI thread; present() converts it.
struct ResponseBodyView::Prepared {
    ResponseBodyKind::Content content;
    QImage image;
    std::string kind;   // the kind label: classifying an untyped body parses it
    QString shown;      // a long code text in UTF-16, made by the worker too
};

namespace {

ResponseBodyView::Prepared prepare(const TrevixKit::HTTPResponse& response, BodyMode mode);

} // namespace

ResponseBodyView::ResponseBodyView(TrevixKit::HTTPResponse response, ViewContext& context, QWidget* parent)
    : ResponseBodyView(std::make_shared<const TrevixKit::HTTPResponse>(std::move(response)), context, parent)
{
}

// m_response refers into the object m_shared holds, so m_shared has to be declared before it and
// the pointer must not be null. The shared pointer also lets a worker keep the response after the
// view is gone.
ResponseBodyView::ResponseBodyView(std::shared_ptr<const TrevixKit::HTTPResponse> response, ViewContext& context, QWidget* parent)
    : QWidget(parent), m_shared(std::move(response)), m_response(*m_shared), m_context(context)
{
    setObjectName(QStringLiteral("response.bodyView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 8, 16, 8);
    toolbar->setSpacing(10);
    auto* modes = new QWidget(this);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto* group = new QButtonGroup(modes);
    for (BodyMode mode : allBodyModes) {
        auto* button = new SegmentButton(modes);
        button->setText(modeTitle(mode));
        button->setCheckable(true);
        button->setChecked(mode == m_mode);
        button->setObjectName(QStringLiteral("response.mode.") + QLatin1String(rawValue(mode)));
        group->addButton(button);
        modeRow->addWidget(button);
        m_modeButtons.push_back(button);
        // clicked() is sent for the user's click and not for setChecked(), so setMode() can check
        // a button without being called again.
        connect(button, &QToolButton::clicked, this, [this, mode] { setMode(mode); });
    }
    toolbar->addWidget(modes);
    m_kind = new QLabel(this);
    m_kind->setTextFormat(Qt::PlainText);
    m_kind->setObjectName(QStringLiteral("response.kind"));
    m_kind->setFont(captionFont());
    QPalette colours = m_kind->palette();
    colours.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, colours));
    m_kind->setPalette(colours);
    toolbar->addWidget(m_kind);
    toolbar->addStretch(1);
    auto* wrap = toolButton("text.word.spacing", QCoreApplication::translate("ResponseBodyView", "Wrap lines"), "response.wrap", this);
    wrap->setCheckable(true);
    // Checked before the connection is made, so the start value doesn't run setWraps() while
    // m_wrapButton is still unset.
    wrap->setChecked(m_wraps);
    connect(wrap, &QToolButton::toggled, this, &ResponseBodyView::setWraps);
    m_wrapButton = wrap;
    toolbar->addWidget(wrap);
    auto* copy = toolButton("doc.on.doc", QCoreApplication::translate("ResponseBodyView", "Copy the response body"), "response.copy", this);
    connect(copy, &QToolButton::clicked, this, &ResponseBodyView::copyBody);
    toolbar->addWidget(copy);
    auto* save = toolButton("square.and.arrow.down", QCoreApplication::translate("ResponseBodyView", "Save the response to a file"), "response.save", this);
    connect(save, &QToolButton::clicked, this, &ResponseBodyView::saveBody);
    toolbar->addWidget(save);
    stack->addLayout(toolbar);

    m_card = new QVBoxLayout;
    m_card->setContentsMargins(12, 0, 12, 12);
    m_card->setSpacing(6);
    stack->addLayout(m_card, 1);
    rebuild();
}

QAbstractButton* ResponseBodyView::modeButton(BodyMode mode) const
{
    // The mode's number is the index, which holds as long as allBodyModes lists the modes in the
    // order of their values; at() throws for one outside the list.
    return m_modeButtons.at(static_cast<std::size_t>(mode));
}

CodeTextView* ResponseBodyView::codeView() const
{
    return m_code;
}

void ResponseBodyView::setMode(BodyMode mode)
{
    // Comes before the early return: a call from code has to move the checked button too, and
    // checking the current one again changes nothing.
    modeButton(mode)->setChecked(true);
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

void ResponseBodyView::setWraps(bool wraps)
{
    // setChecked() sends toggled(), which calls setWraps() again; there the button already agrees,
    // so the nesting ends after one level.
    if (m_wrapButton->isChecked() != wraps)
        m_wrapButton->setChecked(wraps);
    m_wraps = wraps;
    if (auto* code = codeView())
        code->setWraps(wraps);
}

namespace {

// What a mode shows of a body: the classification, the formatting and the image. Pure, so a
// worker thread may run it.
ResponseBodyView::Prepared prepare(const TrevixKit::HTTPResponse& response, BodyMode mode)
{
    ResponseBodyView::Prepared prepared;
    // Images are decoded only for image types, and never for the raw mode.
    bool decodes = false;
    if (ResponseBodyKind::isImageType(response) && mode != BodyMode::raw) {
        // fromData() takes an int length, so a larger size is capped at INT_MAX. Bytes that can't
        // be decoded leave a null image, and content() is told so through `decodes`.
        prepared.image = QImage::fromData(response.body.data(), int(std::min<std::size_t>(response.body.size(), INT_MAX)));
        decodes = !prepared.image.isNull();
    }
    prepared.content = ResponseBodyKind::content(response, mode, decodes);
    prepared.kind = ResponseBodyKind::kindLabel(response);
    // Text of this length the code view takes in steps; its conversion is work too.
    if (prepared.content.kind == ResponseBodyKind::Content::Kind::code && prepared.content.text.size() > std::size_t(CodeTextView::colourLimit))
        prepared.shown = QString::fromStdString(prepared.content.text);
    return prepared;
}

} // namespace

void ResponseBodyView::rebuild()
{
    // Marks this run as the newest. If the mode changes while run 4 is still at work, m_generation
    // becomes 5 and the result carrying 4 is dropped when it arrives.
    const unsigned generation = ++m_generation;
    // The limit is 262144 bytes: a body of 262143 is shown before this call returns, one of 262144
    // goes to a worker.
    if (m_response.body.size() < backgroundSize) {
        present(prepare(m_response, m_mode));
        return;
    }
    // A large body is prepared on a worker; the view shows a note until the result comes back
    // and drops a result that a later mode has overtaken.
    m_preparing = true;
    if (m_content) {
        // Out of the layout at once: it goes with the next turn of the loop.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old code view is a child of the content just discarded, so codeView() must stop
    // returning it. A wrap change made meanwhile is kept in m_wraps, which present() gives to the
    // next code view.
    m_code = nullptr;
    m_content = new QLabel(QCoreApplication::translate("ResponseBodyView", "Preparing the response…"), this);
    static_cast<QLabel*>(m_content)->setAlignment(Qt::AlignCenter);
    m_card->addWidget(m_content, 1);
    QPointer<ResponseBodyView> self(this);
    // The thread gets its own copies of the mode and the shared pointer, and nothing in it reads
    // the view's members: it is detached and may outlast the view.
    std::thread([self, generation, response = m_shared, mode = m_mode] {
        auto prepared = std::make_shared<Prepared>(prepare(*response, mode));
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;   // the application has ended meanwhile
        // The call is addressed to the application object, which outlives single views, and runs
        // on its thread. The check of `self` belongs inside, on the thread that deletes the
        // widget; checked in the worker, the view could go right after.
        QMetaObject::invokeMethod(
            app,
            [self, generation, prepared] {
                if (self && self->m_generation == generation) {
                    // Only the newest run gets here, so isPreparing() stays true until the result
                    // for the current mode is in.
                    self->m_preparing = false;
                    self->present(std::move(*prepared));
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void ResponseBodyView::present(Prepared prepared)
{
    auto& content = prepared.content;
    QImage& image = prepared.image;
    m_kind->setText(kindText(prepared.kind));
    if (m_content) {
        // Out of the layout at once: it goes with the next turn of the loop.
        m_content->hide();
        m_content->deleteLater();
    }
    m_code = nullptr;
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    if (content.truncationNote) {
        auto* note = new QLabel(qString(*content.truncationNote), m_content);
        note->setTextFormat(Qt::PlainText);
        note->setObjectName(QStringLiteral("response.truncated"));
        note->setFont(captionFont());
        column->addWidget(note);
    }
    using Kind = ResponseBodyKind::Content::Kind;
    if (content.kind == Kind::htmlPreview && ResponseHTMLPreview::isAvailable()) {
        auto* preview = new ResponseHTMLPreview(std::move(content.text), m_content);
        column->addWidget(new CardBackground(preview, m_content), 1);
        m_card->addWidget(m_content, 1);
        return;
    }
    if (content.kind == Kind::htmlPreview) {
        // No web engine in this build: the preview shows the document's text.
        auto* note = new QLabel(QCoreApplication::translate("ResponseBodyView", "The web preview isn’t available. Showing the document’s text."), m_content);
        note->setTextFormat(Qt::PlainText);
        note->setObjectName(QStringLiteral("response.preview.fallback"));
        note->setFont(captionFont());
        column->addWidget(note);
        // Handled as plain code from here on. prepare() converts text ahead for code content only,
        // so `shown` is null and the text takes the setText() path below.
        content.kind = Kind::code;
        content.language = CodeLanguage::plain;
        content.tokens.clear();
    }
    switch (content.kind) {
    case Kind::code: {
        auto* code = new CodeTextView(m_content);
        code->setIdentifier(QStringLiteral("response.body"));
        code->setEditable(false);
        code->setWraps(m_wraps);
        code->setLanguage(content.language);
        if (!content.tokens.empty())
            code->setTokens(std::move(content.tokens));
        // prepare() fills `shown` for code text of more than CodeTextView::colourLimit bytes; such
        // text goes in through setLongText() in both forms, so the conversion done ahead isn't
        // repeated here.
        if (prepared.shown.isNull())
            code->setText(content.text);
        else
            code->setLongText(std::move(content.text), std::move(prepared.shown));
        column->addWidget(new CardBackground(code, m_content), 1);
        m_code = code;
        break;
    }
    case Kind::image: {
        auto* scroll = new QScrollArea(m_content);
        scroll->setObjectName(QStringLiteral("response.image"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* picture = new QLabel;
        picture->setPixmap(QPixmap::fromImage(image));
        picture->setMargin(12);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // setWidget() takes ownership and sizes the label from its size hint, so picture and
        // margin are set first: 400 × 300 pixels with a margin of 12 give 424 × 324, at a pixel
        // ratio of 1.
        scroll->setWidget(picture);
        scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(new CardBackground(scroll, m_content), 1);
        break;
    }
    case Kind::note:
    case Kind::htmlPreview: {
        // The model's title, in the language shown; a preview the engine can't show has none.
        const QString title = content.title.empty() ? QCoreApplication::translate("ResponseBodyView", "No preview for this content")
                                                    : qString(content.title);
        std::optional<QString> message;
        if (content.message)
            message = qString(*content.message);
        column->addWidget(new CardBackground(new EmptyNote(content.symbol, title, message), m_content), 1);
        break;
    }
    }
    m_card->addWidget(m_content, 1);
}

void ResponseBodyView::copyBody()
{
    // Takes the text from the response, so a body shortened on screen is copied in full and the
    // mode makes no difference.
    Clipboard::copyText(m_response.bodyText(), false);
}

void ResponseBodyView::saveBody()
{
    // The window's save panel; the model writes the bytes atomically and reports a failure
    // through its error alert.
    const auto& body = m_response.body;
    // The iterator pair copies the bytes as they are, zero bytes included; text conversion plays
    // no part.
    m_context.model.saveExportFile(std::string(body.begin(), body.end()), ResponseBodyKind::suggestedFileName(m_response),
                                   std::nullopt);
}

} // namespace KelvorTrevix::ui
