/*
 * Edits a request's body in one of six modes, with one page per mode, and keeps no copy of the
 * body. The widgets' handlers send their edits through change() to the owner's function, and
 * refresh() writes the current body back into the widgets. change() does not redraw by itself, so
 * the owner calls refresh() after the body has changed. For raw text a background check decides
 * whether the Beautify button can be used.
 */
#include <KelvorTrevix/ui/request/BodyEditor.h>

#include <KelvorTrevix/model/request/BodyEditorText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/BeautifyCheck.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <filesystem>

namespace KelvorTrevix::ui {

using TrevixKit::RequestBody;

namespace {

// The order is shared by three things: the index here is the id of the mode's button and the
// number of its page, so urlencoded is 2 in all of them. A new mode needs its page added at the
// same position.
constexpr std::array modes {RequestBody::Mode::none, RequestBody::Mode::formdata, RequestBody::Mode::urlencoded,
                            RequestBody::Mode::raw,  RequestBody::Mode::file,     RequestBody::Mode::graphql};
// The index is also the entry's position in the language box, which is filled from this array.
constexpr std::array languages {RequestBody::Language::text, RequestBody::Language::javascript, RequestBody::Language::json,
                                RequestBody::Language::html, RequestBody::Language::xml};

// A mode missing from the array gives 6, one past the last button, and the at() calls that use the
// result then throw.
int indexOf(RequestBody::Mode mode) { return static_cast<int>(std::find(modes.begin(), modes.end(), mode) - modes.begin()); }

CodeTextView* codeView(CodeLanguage language, const QString& placeholder)
{
    auto* view = new CodeTextView;
    view->setLanguage(language);
    view->setEditable(true);
    view->setWraps(true);
    view->setPlaceholder(placeholder);
    return view;
}

QWidget* graphQLPane(const QString& heading, CodeTextView* view, QMargins margins)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(margins);
    layout->setSpacing(6);
    auto* title = new QLabel(heading);
    title->setTextFormat(Qt::PlainText);
    title->setFont(systemFont(11, QFont::DemiBold));
    layout->addWidget(title);
    layout->addWidget(new CardBackground(view), 1);
    return pane;
}

} // namespace

// The read function must work from the start, because the constructor ends with a refresh(). It is
// called anew for each use, so no reference to the body is kept between calls.
BodyEditor::BodyEditor(std::function<const RequestBody&()> read, std::function<void(const Edit&)> edit, QWidget* parent)
    : QWidget(parent), m_read(std::move(read)), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(14);
    m_modes = new QButtonGroup(this);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(10);
    for (std::size_t index = 0; index < modes.size(); ++index) {
        auto* button = new QRadioButton(qString(BodyEditorText::title(modes[index])));
        button->setObjectName(QStringLiteral("body.mode.%1").arg(index));
        button->setAccessibleDescription(QCoreApplication::translate("BodyEditor", "Body"));
        m_modes->addButton(button, static_cast<int>(index));
        m_modeButtons.push_back(button);
        modeRow->addWidget(button);
    }
    bar->addLayout(modeRow);
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("body.language"));
    m_language->setAccessibleName(QCoreApplication::translate("BodyEditor", "Language"));
    for (auto language : languages)
        m_language->addItem(qString(BodyEditorText::title(language)));
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(m_language);
    bar->addStretch(1);
    m_beautify = new QPushButton(QCoreApplication::translate("BodyEditor", "Beautify"));
    m_beautify->setObjectName(QStringLiteral("body.beautify"));
    m_beautify->setToolTip(QCoreApplication::translate("BodyEditor", "Indent the JSON"));
    bar->addWidget(m_beautify);
    layout->addLayout(bar);

    m_pages = new QStackedWidget;
    auto* none = new EmptyNote("doc", QCoreApplication::translate("BodyEditor", "This request has no body"));
    m_pages->addWidget(none);

    // The pointer to member says which of the body's two lists an editor shows and changes, so
    // form data and urlencoded share this code. Only form data allows files.
    const auto rows = [this](std::vector<TrevixKit::KeyValue> RequestBody::*list, bool files) {
        return new KeyValueEditor({QCoreApplication::translate("BodyEditor", "Key"), QCoreApplication::translate("BodyEditor", "Value"), files, false, true, false}, [this, list] { return m_read().*list; },
                                  [this, list](std::vector<TrevixKit::KeyValue> changed) {
                                      // The list is moved into the body, so this edit may be
                                      // applied only once.
                                      change([&](RequestBody& body) { body.*list = std::move(changed); });
                                  });
    };
    m_formdata = rows(&RequestBody::formdata, true);
    m_formdata->setObjectName(QStringLiteral("body.formdata"));
    m_pages->addWidget(m_formdata);
    m_urlencoded = rows(&RequestBody::urlencoded, false);
    m_urlencoded->setObjectName(QStringLiteral("body.urlencoded"));
    m_pages->addWidget(m_urlencoded);

    m_raw = codeView(CodeLanguage::plain, {});
    m_raw->setIdentifier(QStringLiteral("body.raw"));
    // Typing stores the text first and then has it tested, since the check reads the text back
    // from the body. The first test after Beautify appears is started by refresh().
    m_raw->onTextChanged = [this](const std::string& text) {
        change([&](RequestBody& body) { body.raw = text; });
        if (m_checking)
            m_check->check();
    };
    m_pages->addWidget(new CardBackground(m_raw));

    auto* filePage = new QWidget;
    auto* fileColumn = new QVBoxLayout(filePage);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(10);
    m_fileButton = new QPushButton(Icons::icon("doc"), {});
    m_fileButton->setObjectName(QStringLiteral("body.file"));
    fileRow->addWidget(m_fileButton);
    m_filePath = new QLabel;
    // A path is shown literally, even if it contains something that looks like markup.
    m_filePath->setTextFormat(Qt::PlainText);
    m_filePath->setFont(captionFont());
    m_filePath->setObjectName(QStringLiteral("body.filePath"));
    // The label's own width is ignored in the layout, so a long path cannot widen the editor;
    // refresh() shortens the text.
    m_filePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(m_filePath, 1);
    m_removeFile = new QPushButton(QCoreApplication::translate("BodyEditor", "Remove"));
    m_removeFile->setObjectName(QStringLiteral("body.removeFile"));
    fileRow->addWidget(m_removeFile);
    fileColumn->addLayout(fileRow);
    fileColumn->addStretch(1);
    m_pages->addWidget(filePage);

    m_query = codeView(CodeLanguage::javascript, QStringLiteral("query { … }"));
    m_query->setObjectName(QStringLiteral("body.graphql.query"));
    m_query->onTextChanged = [this](const std::string& text) { change([&](RequestBody& body) { body.graphQLQuery = text; }); };
    m_variables = codeView(CodeLanguage::json, QStringLiteral("{ }"));
    m_variables->setObjectName(QStringLiteral("body.graphql.variables"));
    m_variables->onTextChanged = [this](const std::string& text) { change([&](RequestBody& body) { body.graphQLVariables = text; }); };
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    // The margins face each other across the splitter, leaving 6 pixels on each side of its
    // handle.
    split->addWidget(graphQLPane(QCoreApplication::translate("BodyEditor", "Query"), m_query, QMargins(0, 0, 6, 0)));
    split->addWidget(graphQLPane(QCoreApplication::translate("BodyEditor", "GraphQL Variables"), m_variables, QMargins(6, 0, 0, 0)));
    m_pages->addWidget(split);
    layout->addWidget(m_pages, 1);

    // Made after the button it enables and before refresh(), which uses it.
    m_check = new BeautifyCheck([this] { return m_read().raw; }, [this](bool can) { m_beautify->setEnabled(can); }, this);

    // idClicked and, below, activated report only the user's actions. When refresh() sets a button
    // or the language from code, no edit is sent back.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int index) {
        change([&](RequestBody& body) { body.mode = modes.at(static_cast<std::size_t>(index)); });
    });
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        change([&](RequestBody& body) { body.language = languages.at(static_cast<std::size_t>(index)); });
    });
    // The new text is not put into the view here: refresh() finds that it differs from the view's
    // text, and then shows and tests it.
    connect(m_beautify, &QPushButton::clicked, this, [this] { change([](RequestBody& body) { BodyEditorText::beautify(body); }); });
    connect(m_fileButton, &QPushButton::clicked, this, [this] { pickFile(); });
    connect(m_removeFile, &QPushButton::clicked, this, [this] { change([](RequestBody& body) { body.file.reset(); }); });
    refresh();
}

// Throws for a mode that is not in the array.
QRadioButton* BodyEditor::modeButton(RequestBody::Mode mode) const { return m_modeButtons.at(static_cast<std::size_t>(indexOf(mode))); }

QWidget* BodyEditor::content() const { return m_pages->currentWidget(); }

// The one way out for edits. Most of them capture local variables by reference, so the owner's
// function must apply an edit before it returns and must not store it.
void BodyEditor::change(const Edit& edit)
{
    m_edit(edit);
}

// If a chooseFile function is set, it replaces the system's dialog. No path, or an empty one from
// the dialog, means cancelled and leaves the present file in place.
void BodyEditor::pickFile()
{
    std::optional<std::string> path;
    if (chooseFile) {
        path = chooseFile();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(window(), QCoreApplication::translate("BodyEditor", "Select File"));
        if (!chosen.isEmpty())
            path = chosen.toStdString();
    }
    if (path)
        change([&](RequestBody& body) { body.file = *path; });
}

// Brings the widgets in line with the body. The steps that compare with the previous state come
// first, before m_checking and the raw view's text are overwritten.
void BodyEditor::refresh()
{
    const RequestBody& body = m_read();
    const int mode = indexOf(body.mode);
    // Returns to the body's mode if the owner's function did not accept a click.
    if (m_modes->checkedId() != mode)
        m_modeButtons.at(static_cast<std::size_t>(mode))->setChecked(true);
    const bool raw = body.mode == RequestBody::Mode::raw;
    m_language->setVisible(raw);
    const int language = static_cast<int>(std::find(languages.begin(), languages.end(), body.language) - languages.begin());
    if (m_language->currentIndex() != language)
        m_language->setCurrentIndex(language);
    const bool checking = BodyEditorText::showsBeautify(body);
    m_beautify->setVisible(checking);
    // A text the model changed (Beautify, a paste of a command, another view) is tested anew;
    // a typed one was sent to the test with the key.
    const bool replaced = raw && body.raw != m_raw->text();
    // Three cases, judged by the m_checking of the previous refresh: without Beautify a running
    // test is dropped and the button disabled; if Beautify has just appeared the text is tested at
    // once; otherwise only a replaced text is tested.
    if (!checking) {
        m_check->cancel();
        m_beautify->setEnabled(false);
    } else if (!m_checking) {
        m_check->checkAtOnce();
    } else if (replaced) {
        m_check->check();
    }
    // Stored only now, because the branches above need the old value.
    m_checking = checking;
    // Works because the pages were added in the order of the modes array.
    m_pages->setCurrentIndex(mode);

    // Only the visible page is filled. The others may show old content until their mode is chosen
    // and refresh() runs again.
    switch (body.mode) {
    case RequestBody::Mode::formdata: m_formdata->refresh(); break;
    case RequestBody::Mode::urlencoded: m_urlencoded->refresh(); break;
    case RequestBody::Mode::raw:
        m_raw->setLanguage(codeLanguage(body.language));
        m_raw->setText(body.raw);
        break;
    case RequestBody::Mode::file: {
        m_fileButton->setText(qString(BodyEditorText::fileButtonLabel(body)));
        const bool hasFile = body.file.has_value();
        const QString path = hasFile ? qString(*body.file) : QString();
        m_filePath->setVisible(hasFile);
        m_filePath->setToolTip(path);
        // Shortened in the middle, so that the start of the path and the file's name stay
        // readable. Before the layout has given the label a width, 240 pixels are assumed: a width
        // of 100 counts as 240, one of 400 as 400.
        m_filePath->setText(m_filePath->fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(m_filePath->width(), 240)));
        // Taken from the editor's palette at each refresh, so a changed theme is picked up the
        // next time this page is filled.
        QPalette secondary = m_filePath->palette();
        secondary.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, palette()));
        m_filePath->setPalette(secondary);
        m_removeFile->setVisible(hasFile);
        break;
    }
    case RequestBody::Mode::graphql:
        m_query->setText(body.graphQLQuery);
        m_variables->setText(body.graphQLVariables);
        break;
    case RequestBody::Mode::none: break;
    }
}

} // namespace KelvorTrevix::ui
