/*
 * Builds the form that edits an auth value, and the single-line field it uses for values that may
 * be secret. Data runs in a loop: refresh reads the auth through the read callback and picks the
 * form, a user's edit reads the auth again, changes that copy and hands it to the write callback,
 * and the form is then filled from a new read. The widgets of a form live until another choice is
 * shown, when all of them are deleted and the lookup maps start empty. For a request, the
 * callbacks hold the tab weakly, and its change signal drives the refresh.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KelvorTrevix::ui {

using TrevixKit::Auth;
using KelvorDesign::Shade;

namespace {

// The type picker and its caption: the column before the form.
constexpr int pickerWidth = 220;

// Keeps a wrapped label at least as tall as its lines at the width it was given: the form's
// grid sizes the note's row from the label's one-line height, cutting the tops and the
// descenders of two lines.
class TallEnoughForItsLines : public QObject {
public:
    // The label is the parent, so the filter is deleted with it and the caller need not keep the
    // pointer.
    explicit TallEnoughForItsLines(QLabel* label) : QObject(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A label's height depends on its width, which is known only once the layout has given it
        // one, so the measuring waits for a resize.
        if (event->type() == QEvent::Resize) {
            auto* label = static_cast<QLabel*>(watched);
            const int needed = label->heightForWidth(label->width());
            // Setting the minimum height can cause another resize; the comparison ends that loop
            // once the height fits. A label that does not wrap reports no height for a width (-1)
            // and is left alone.
            if (needed > 0 && needed != label->minimumHeight())
                label->setMinimumHeight(needed);
        }
        return QObject::eventFilter(watched, event);
    }
};

void setSecondary(QLabel* label)
{
    // From the application's palette, not the label's own (already secondary) one.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shadeColor(Shade::secondary, QApplication::palette()));
    label->setPalette(palette);
}

} // namespace

// Builds the line edit, and for a secure field also the reveal button. Without the button m_reveal
// stays null, which is how the other methods tell the two forms apart.
SecretAwareField::SecretAwareField(bool secure, const QString& identifier, QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_field->setObjectName(identifier);
    m_field->setAccessibleName(identifier);
    m_field->setMinimumWidth(260);
    layout->addWidget(m_field, 1);
    // Focus given to this wrapper, by code or by a label's buddy, lands in the line edit.
    setFocusProxy(m_field);
    if (secure) {
        m_field->setEchoMode(QLineEdit::Password);
        m_reveal = new QToolButton;
        m_reveal->setAutoRaise(true);
        m_reveal->setObjectName(identifier + QStringLiteral(".reveal"));
        // Reached by Tab but not by a click, so pressing the button with the mouse leaves the
        // focus and caret in the text.
        m_reveal->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(m_reveal);
        connect(m_reveal, &QToolButton::clicked, this, [this] { setReveals(!m_reveals); });
        // Gives the button its first icon, tooltip and accessible name; until then it has none.
        setReveals(false);
    }
    // Shown with its invisible and bidi characters as marks; edits, copies and cuts keep the
    // exact characters.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        // The line edit holds the marked text, so the exact value is worked out from the edit and
        // the previous exact value. It is stored before the callback runs, because the callback
        // can lead back into setText. The signal is sent for the user's edits and not for setText,
        // so filling the field from the model does not write to the model.
        m_exact = markedEdit(m_field, m_exact);
        if (onTextChanged)
            onTextChanged(m_exact);
    });
    copyExactText(m_field, [this] { return m_exact; });
}

void SecretAwareField::setText(const QString& value)
{
    // The exact value is replaced along with the shown text: the next edit and the next copy both
    // start from it.
    m_exact = value.toStdString();
    showMarked(m_field, m_exact);
}

void SecretAwareField::setReveals(bool reveals)
{
    // A plain field has nothing to reveal and keeps its normal echo mode, even when asked to hide.
    if (!m_reveal)
        return;
    m_reveals = reveals;
    m_field->setEchoMode(reveals ? QLineEdit::Normal : QLineEdit::Password);
    m_reveal->setIcon(Icons::icon(reveals ? "eye.slash" : "eye"));
    const QString help = reveals ? QCoreApplication::translate("AuthEditor", "Hide") : QCoreApplication::translate("AuthEditor", "Show");
    m_reveal->setToolTip(help);
    m_reveal->setAccessibleName(help);
}

// The read callback is called before this constructor returns, through refresh, so it must be
// callable and its data ready by then. The write callback is called only after the user changes
// something.
AuthEditor::AuthEditor(std::function<std::optional<Auth>()> read, std::function<void(std::optional<Auth>)> write,
                       bool allowsInherit, QWidget* parent)
    : QWidget(parent)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_allowsInherit(allowsInherit)
    , m_picker(new QComboBox)
    , m_caption(new QLabel)
    , m_form(new QWidget)
{
    setObjectName(QStringLiteral("auth.editor"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* heading = plainLabel(QCoreApplication::translate("AuthEditor", "Auth Type"));
    QFont headingFont = systemFont(11, QFont::DemiBold);
    heading->setFont(headingFont);
    m_picker->setObjectName(QStringLiteral("auth.type"));
    m_picker->setAccessibleName(QCoreApplication::translate("AuthEditor", "Auth Type"));
    m_picker->setFixedWidth(pickerWidth);
    m_caption->setObjectName(QStringLiteral("auth.caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setFixedWidth(pickerWidth);
    m_caption->setFont(captionFont());
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSecondary(m_caption);
    column->addWidget(heading);
    column->addWidget(m_picker);
    column->addWidget(m_caption);
    column->addStretch(1);
    row->addLayout(column);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, separatorColor(palette()));
    divider->setPalette(dividerPalette);
    row->addWidget(divider);

    m_form->setMaximumWidth(520);
    auto* formHolder = new QVBoxLayout;
    // The alignment keeps the form at its size hint in the top left corner instead of stretching
    // it over the free space.
    formHolder->addWidget(m_form, 0, Qt::AlignLeft | Qt::AlignTop);
    formHolder->addStretch(1);
    row->addLayout(formHolder, 1);

    // The activated signal comes from the user's choice only, so setting the index in refresh
    // never ends in a write.
    connect(m_picker, &QComboBox::activated, this, &AuthEditor::choose);
    refresh();
}

// Ties an editor to a tab without keeping the tab alive: once the tab is gone, reads give no auth
// and writes do nothing. The model is captured by reference and has to outlive the editor.
AuthEditor* AuthEditor::forRequest(AppModel& model, std::shared_ptr<RequestTab> tab, QWidget* parent)
{
    std::weak_ptr<RequestTab> weak = tab;
    auto* editor = new AuthEditor(
        [weak]() -> std::optional<Auth> {
            const auto tab = weak.lock();
            return tab ? tab->request->auth : std::nullopt;
        },
        [weak](std::optional<Auth> auth) {
            if (const auto tab = weak.lock())
                tab->request.modify([&](TrevixKit::Request& request) { request.auth = std::move(auth); });
        },
        true, parent);
    const auto update = [editor, weak, &model] {
        const auto tab = weak.lock();
        if (!tab)
            return;
        // While the request has an auth of its own the model gives no inherited one; the last
        // known stays, for the moment the user picks "Inherit auth from parent" again.
        if (!tab->request->auth)
            editor->setInherited(AuthEditorText::inheritedAuth(model.effectiveAuth(*tab)));
        editor->refresh();
    };
    // The constructor has drawn the form already, but without the inherited auth; this first run
    // supplies it before any change arrives.
    update();
    observeEach(editor, tab->request.changed, update);
    return editor;
}

void AuthEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The secondary texts take their colour from the palette: follow a switch to dark.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        setSecondary(m_caption);
        if (m_inheritedLine)
            setSecondary(m_inheritedLine);
        for (const auto& [key, note] : m_warnings)
            setSecondary(note);
    }
}

// Stores the inherited auth even when no line is on show, since rebuildForm passes the stored
// value back in here when it creates the line.
void AuthEditor::setInherited(std::optional<Inherited> inherited)
{
    m_inherited = std::move(inherited);
    if (!m_inheritedLine)
        return;
    const QString line = qString(AuthEditorText::inheritedLine(m_inherited));
    // The request's every change comes here (a key in its body too): measuring the same line
    // in the same font again would give the same sizes.
    if (line == m_measuredLine && m_inheritedLine->font() == m_measuredFont && m_form->maximumWidth() == m_measuredWidest)
        return;
    m_measuredLine = line;
    m_measuredFont = m_inheritedLine->font();
    m_measuredWidest = m_form->maximumWidth();
    m_inheritedLine->setText(line);
    // The form sits at its size hint, which for wrapping text is a guessed width and too few
    // lines: the line asks for the width it takes on one line (up to the form's widest) and
    // the height of its lines at that width.
    const int oneLine = int(std::ceil(QFontMetricsF(m_inheritedLine->font()).horizontalAdvance(line))) + 2;
    const int width = std::min(oneLine, m_form->maximumWidth());
    m_inheritedLine->setMinimumWidth(width);
    // The rectangle is far taller than any text needs, so only its width limits the layout and the
    // height that comes back is that of all the wrapped lines.
    m_inheritedLine->setMinimumHeight(
        QFontMetrics(m_inheritedLine->font()).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, line).height());
}

// Gives null for a key the current form does not have. The pointer is good only until the next
// rebuildForm, which deletes the fields.
SecretAwareField* AuthEditor::field(const std::string& key) const
{
    const auto found = m_fields.find(key);
    return found == m_fields.end() ? nullptr : found->second;
}

QLabel* AuthEditor::warning(const std::string& key) const
{
    const auto found = m_warnings.find(key);
    return found == m_warnings.end() ? nullptr : found->second;
}

// Brings the picker, caption and form in line with the auth as it is now. It may be called often:
// the entries are filled in again only when they differ, and the form is rebuilt only for another
// choice, so typing in a field does not destroy that field.
void AuthEditor::refresh()
{
    const auto auth = m_read();
    const AuthChoice current = AuthChoice::of(auth, m_allowsInherit);
    // The entries depend on the auth as well as on whether inheriting is allowed, so the list can
    // change from one refresh to the next.
    const auto entries = AuthChoice::entries(auth, m_allowsInherit);
    const QSignalBlocker blocker(m_picker);
    if (entries != m_choices) {
        m_choices = entries;
        m_picker->clear();
        for (const auto& choice : m_choices)
            m_picker->addItem(qString(choice.title()));
    }
    m_picker->setCurrentIndex(static_cast<int>(std::find(m_choices.begin(), m_choices.end(), current) - m_choices.begin()));
    // A title longer than the picker (a longer language's, a type name from a file) ends in "…":
    // its tooltip says it whole.
    QStyleOptionComboBox option;
    option.initFrom(m_picker);
    option.editable = false;
    // The part of the box left for text, less 2 pixels. If that leaves 180, a title 181 wide gets
    // the tooltip, while one 180 wide clears any earlier tooltip.
    const int room = m_picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_picker).width() - 2;
    const QString title = m_picker->currentText();
    m_picker->setToolTip(m_picker->fontMetrics().horizontalAdvance(title) > room ? title : QString());
    m_caption->setText(qString(current.help()));
    // Empty before the first refresh, so the first one always builds a form.
    if (m_formChoice != current)
        rebuildForm(current);
    updateForm();
}

// Applies the picked entry to a copy of the current auth and writes the copy only if it came out
// different.
void AuthEditor::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_choices.size()))
        return;
    const auto auth = m_read();
    // Picking the entry already shown writes nothing: a collection without auth stays without.
    if (m_choices[index] == AuthChoice::of(auth, m_allowsInherit))
        return;
    auto chosen = auth;
    m_choices[index].apply(chosen);
    if (chosen != auth)
        m_write(chosen);
    // Needed even when nothing was written: it sets the picker back to the entry that matches the
    // auth.
    refresh();
}

// Replaces the whole form with the one for this choice and leaves the values blank; updateForm
// fills them in afterwards. Every pointer into the old form is reset here, so a new member that
// points to a form widget must be reset here too.
void AuthEditor::rebuildForm(const AuthChoice& choice)
{
    m_formChoice = choice;
    // Deleting a layout leaves its widgets alive, so they are deleted one by one below. The old
    // layout has to go first, because a widget that still has one does not accept another.
    delete m_form->layout();
    for (QWidget* child : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    m_fields.clear();
    m_warnings.clear();
    m_inheritedLine = nullptr;
    // A maximum width is never negative, so -1 makes setInherited measure the new, still empty
    // line even if its text and font match the last ones.
    m_measuredWidest = -1;
    m_placement = nullptr;
    m_grid = nullptr;

    if (std::holds_alternative<AuthChoice::Inherit>(choice.value)) {
        auto* layout = new QVBoxLayout(m_form);
        layout->setContentsMargins(0, 0, 0, 0);
        m_inheritedLine = plainLabel(QString(), m_form);
        m_inheritedLine->setObjectName(QStringLiteral("auth.inherited"));
        m_inheritedLine->setWordWrap(true);
        setSecondary(m_inheritedLine);
        layout->addWidget(m_inheritedLine);
        setInherited(m_inherited);
        return;
    }
    const auto* kind = std::get_if<Auth::Kind>(&choice.value);
    // No fields for "no auth", nor for a choice that holds no kind at all: the form stays empty
    // and updateForm finds nothing to fill.
    if (!kind || *kind == Auth::Kind::noauth)
        return;
    m_grid = new QGridLayout(m_form);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(10);
    // Each field takes two rows, its own and its note's: the first uses rows 0 and 1, the second 2
    // and 3. After two fields, "Add to" would land in row 4.
    int row = 0;
    for (const auto& each : AuthEditorText::fields(*kind)) {
        auto* label = plainLabel(qString(each.label), m_form);
        m_grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* field = new SecretAwareField(each.isSecure, QStringLiteral("auth.") + qString(each.key), m_form);
        label->setBuddy(field->field());
        // A copy for the callback, which outlives the loop and the list it walks.
        const std::string key = each.key;
        field->onTextChanged = [this, key](const std::string& value) {
            // Read again at each keystroke, so changes made elsewhere since the form was built are
            // kept and only this one attribute is replaced.
            auto auth = m_read();
            if (!auth)
                return;
            AuthEditorText::setAttribute(auth, key, value);
            m_write(auth);
            // The write callback need not lead to a refresh, so the form is updated here: the note
            // may have to appear or go as the value changes.
            updateForm();
        };
        m_grid->addWidget(field, row++, 1);
        m_fields[key] = field;

        // The note under a secret typed as written; its first cell claims no room.
        auto* note = new QWidget(m_form);
        auto* noteLayout = new QHBoxLayout(note);
        noteLayout->setContentsMargins(0, 0, 0, 0);
        noteLayout->setSpacing(4);
        noteLayout->addWidget(new SymbolView("key", 12, Shade::secondary), 0, Qt::AlignTop);
        auto* noteText = plainLabel(qString(AuthEditorText::writtenSecretNote()));
        noteText->setObjectName(QStringLiteral("auth.") + qString(key) + QStringLiteral(".written"));
        noteText->setFont(captionFont());
        noteText->setWordWrap(true);
        new TallEnoughForItsLines(noteText);
        setSecondary(noteText);
        noteLayout->addWidget(noteText, 1);
        note->hide();
        m_grid->addWidget(note, row++, 1);
        // The map holds the text label, not the row around it; updateForm goes through the label's
        // parent to show or hide the key symbol along with the text.
        m_warnings[key] = noteText;
    }
    if (*kind == Auth::Kind::apikey) {
        auto* label = plainLabel(QCoreApplication::translate("AuthEditor", "Add to"), m_form);
        m_grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_placement = new QComboBox(m_form);
        m_placement->setObjectName(QStringLiteral("auth.in"));
        m_placement->setAccessibleName(QCoreApplication::translate("AuthEditor", "Add to"));
        m_placement->setFixedWidth(160);
        m_placement->addItem(QCoreApplication::translate("AuthEditor", "Header"), QStringLiteral("header"));
        m_placement->addItem(QCoreApplication::translate("AuthEditor", "Query Params"), QStringLiteral("query"));
        label->setBuddy(m_placement);
        connect(m_placement, &QComboBox::activated, this, [this](int index) {
            auto auth = m_read();
            if (!auth)
                return;
            // The item's data is written, not its title, which is translated.
            AuthEditorText::setAttribute(auth, "in", m_placement->itemData(index).toString().toStdString());
            m_write(auth);
        });
        m_grid->addWidget(m_placement, row, 1, Qt::AlignLeft);
    }
    // Tab runs as the eye reads: the picker, then the fields top to bottom.
    QWidget* previous = m_picker;
    // Walks the field list again rather than m_fields: the map is sorted by key, which need not be
    // the order on screen.
    for (const auto& each : AuthEditorText::fields(*kind)) {
        QWidget::setTabOrder(previous, m_fields[each.key]->field());
        previous = m_fields[each.key]->field();
        // A secure field's button comes right after its text, before the next field.
        if (auto* reveal = m_fields[each.key]->revealButton()) {
            QWidget::setTabOrder(previous, reveal);
            previous = reveal;
        }
    }
    if (m_placement)
        QWidget::setTabOrder(previous, m_placement);
}

// Fills the existing widgets from the auth and creates none. It runs after every keystroke, so it
// relies on setText leaving the caret alone when the text is the same.
void AuthEditor::updateForm()
{
    const auto auth = m_read();
    for (const auto& [key, field] : m_fields) {
        field->setText(qString(AuthEditorText::attribute(auth, key)));
        if (auto* note = warning(key))
            note->parentWidget()->setVisible(AuthEditorText::showsWrittenSecretNote(auth, key));
    }
    if (m_placement) {
        // A missing "in" reads as "header", and any value other than "query" shows as Header too.
        // Showing it writes nothing back.
        m_placement->setCurrentIndex(AuthEditorText::attribute(auth, "in", "header") == "query" ? 1 : 0);
    }
}

} // namespace KelvorTrevix::ui
