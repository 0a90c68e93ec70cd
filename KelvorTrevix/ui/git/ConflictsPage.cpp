/*
 * Builds the page that lets the user settle a stopped pull, and the notice band shown over a
 * window. The widgets hold no choices: a click or an edit writes to the shared GitModel, whose
 * change signals run rebuild, and that lays the cards out again from the model. A conflict that
 * can be merged by fields gets a field card, another gets a choice between two whole files. A
 * change of the running operation takes the lighter path through refreshFinish, which sets the
 * buttons and the help text. Page 0 of the stack is the empty note and page 1 the cards, and
 * rebuild relies on that order.
 */
#include <KelvorTrevix/ui/git/ConflictsPage.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

namespace C = KelvorTrevix::ConflictTexts;
using KelvorDesign::Shade;

// Takes every item out, its widgets to be deleted, nested layouts included.
void clearLayout(QLayout* layout)
{
    // Taking from index 0 until nothing is left works because each take shifts the remaining items
    // down by one.
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // Deletion is deferred because a click in a card changes the model and can lead here
            // while that widget is still handling its event. Until the event loop deletes it, the
            // old widget stays a child of the page, so it is hidden to keep it from showing among
            // the new cards.
            widget->hide();
            widget->deleteLater();
        }
        if (auto* inner = item->layout()) {
            // A nested layout owns its items but not their widgets, which belong to the
            // surrounding widget. Deleting the layout alone would leave those widgets on the page,
            // so they are cleared first.
            clearLayout(inner);
            delete inner;   // the item is the layout
        } else {
            delete item;
        }
    }
}

// A rounded frame: fill (the text background, or none: what it sits on shows) and border drawn
// behind its children.
class Frame : public QWidget {
public:
    Frame(qreal radius, bool textBackground, bool border) : m_radius(radius), m_textBackground(textBackground), m_border(border) {}
    // Read at paint time. OptionBox sets it while it is being built; code that changes it on a
    // visible frame also has to call update().
    bool chosen = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so the path moves in by half the pen width: 1 for the 2
        // pixel ring of a chosen frame, 0.5 for the 1 pixel border. Without the inset, the outer
        // half would be clipped at the widget's edge.
        const qreal inset = chosen ? 1 : 0.5;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
        if (m_textBackground)
            painter.fillPath(path, textBackgroundColor(palette()));
        // The chosen ring takes precedence over the plain border and is drawn even for a frame
        // made without one. A frame with neither keeps just its fill.
        if (chosen)
            painter.setPen(QPen(shadeColor(Shade::accent, palette()), 2));
        else if (m_border)
            painter.setPen(QPen(separatorColor(palette()), 1));
        else
            return;
        painter.drawPath(path);
    }

private:
    qreal m_radius;
    bool m_textBackground;
    bool m_border;
};

// Plain text wrapped on at most `lines` lines at its width, the last one ending in "…" when the
// text goes on; the whole text is its tooltip.
class ClampedLabel : public QLabel {
public:
    // The full text is set first and clamped at the first resize, when the width is known. A font
    // set between construction and that resize is therefore the one measured.
    ClampedLabel(QString text, int lines) : m_full(std::move(text)), m_lines(lines)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setToolTip(m_full);
        setText(m_full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Clamping starts from m_full each time, not from the text on show, so words cut at a
        // narrow width come back when the label grows.
        const QString shown = clamped(width());
        // Setting a label's text asks its layout for a new pass, which can resize the label again.
        // Skipping an unchanged text ends that cycle.
        if (shown != text())
            setText(shown);
    }

private:
    QString clamped(int width) const
    {
        QString full = m_full;
        // QTextLayout breaks lines at the Unicode line separator, not at a newline character, so
        // newlines are converted before the text is laid out.
        full.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(full, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList kept;
        layout.beginLayout();
        // createLine returns an invalid line once the text is used up, so a text shorter than the
        // limit leaves the loop here without being cut.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With m_lines at 2, the first pass finds kept empty and stores its line whole. The
            // second finds one line kept, which equals 2 - 1, so it takes everything from there to
            // the end, elides it to the width and stops. With m_lines at 1, the first pass already
            // does this.
            if (kept.size() == m_lines - 1) {
                // The last line shown holds the rest of the text, cut with "…" where it is longer.
                const QString rest = full.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
                kept << fontMetrics().elidedText(rest, Qt::ElideRight, width);
                break;
            }
            // The separator that ended this line is dropped, since the join below adds a newline
            // after it; keeping both would show an empty line.
            kept << full.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
        layout.endLayout();
        // The breaks found here are written into the text as newlines, so the label shows the same
        // lines that were measured.
        return kept.join(QLatin1Char('\n'));
    }

    QString m_full;
    int m_lines;
};

// An option box: a title with a check when chosen, a value line, a note; the whole box clicks.
class OptionBox : public Frame {
public:
    // The box draws its state once, from the arguments. Choosing it changes nothing here: the
    // callback writes to the model, and the page then builds new boxes. An absent value or note
    // leaves out its line altogether.
    OptionBox(const QString& title, std::optional<QString> value, std::optional<QString> note, bool chosen, int valueLines,
              std::function<void()> choose)
        : Frame(8, false, true), m_choose(std::move(choose))
    {
        // The parameter hides the inherited member of the same name, so the member has to be
        // reached through this.
        this->chosen = chosen;
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* heading = plainLabel(title);
        QFont bold = heading->font();
        bold.setWeight(QFont::DemiBold);
        heading->setFont(bold);
        top->addWidget(heading, 1);
        if (chosen)
            top->addWidget(new SymbolView("checkmark", 14, Shade::accent));
        column->addLayout(top);
        if (value) {
            auto* line = new ClampedLabel(*value, valueLines);
            line->setObjectName(QStringLiteral("option.value"));
            line->setFont(systemFont(12, QFont::Normal, true));
            column->addWidget(line);
        }
        if (note) {
            auto* label = plainLabel(*note);
            label->setFont(captionFont());
            label->setWordWrap(true);
            // Caps the note at about two caption lines: a line spacing of 14 gives 14 * 2 + 2 = 30
            // pixels. Unlike the value line, a longer note is not marked with an ellipsis.
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
            setShade(label, Shade::secondary);
            column->addWidget(label);
        }
        // Boxes in one row are stretched to the same height; the stretch takes up the spare space
        // at the bottom, so the titles stay level.
        column->addStretch(1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The choice is made on release and only inside the box, so dragging away before letting
        // go cancels it. The test of m_choose comes last and is needed because calling an empty
        // std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_choose)
            m_choose();
    }

private:
    std::function<void()> m_choose;
};

// Shared by both kinds of card, which pass their own wording for the link. The link does the same
// in both: it asks the model to reveal the conflict's path.
QWidget* cardHeader(const std::shared_ptr<GitModel>& git, const TrevixKit::PullConflict& conflict, const QString& revealText)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ChangeLetter(TrevixKit::GitChange::Kind::conflicted));
    auto* name = plainLabel(nameText(conflict.displayName()));
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    row->addWidget(name);
    auto* path = plainLabel({});
    path->setFont(captionFont());
    setShade(path, Shade::secondary);
    // Eliding at the left keeps the end of the path, with the file name, inside 300 pixels. The
    // font has to be set before this line, since the cut is measured with it.
    path->setText(path->fontMetrics().elidedText(exactText(conflict.path), Qt::ElideLeft, 300));
    path->setToolTip(exactText(conflict.path));
    row->addWidget(path, 1);
    auto* reveal = new QPushButton(revealText);
    reveal->setObjectName(QStringLiteral("conflict.reveal"));
    reveal->setFlat(true);
    reveal->setCursor(Qt::PointingHandCursor);
    reveal->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
    // The handler holds the model weakly, so a button does not keep it alive, and a click after
    // the model is gone does nothing. The path is captured by value because the conflict belongs
    // to the saved pull, which can be replaced while the button exists.
    std::weak_ptr<GitModel> weak = git;
    QObject::connect(reveal, &QPushButton::clicked, reveal, [weak, path = conflict.path] {
        if (auto g = weak.lock())
            g->revealInFileManager(path);
    });
    row->addWidget(reveal);
    return holder;
}

QWidget* wholeFileCard(const std::shared_ptr<GitModel>& git, const TrevixKit::PullConflict& conflict)
{
    // On the control background (the text field colour), a role of its own beside the surface.
    auto* card = new Frame(10, true, true);
    card->setObjectName(QStringLiteral("conflict.card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(cardHeader(git, conflict, GitText::tr("Show in File Manager")));
    const auto found = git->keepMine->find(conflict.path);
    // Three states are kept apart: no entry for the path means nothing was chosen yet, true means
    // the user's own file, false the other side's.
    const std::optional<bool> choice = found == git->keepMine->end() ? std::nullopt : std::optional(found->second);
    std::weak_ptr<GitModel> weak = git;
    // Calling keep(true) or keep(false) returns the click handler for that side. The handler
    // writes the answer under the file's path through modify, and the change signal of keepMine is
    // one of those that run rebuild.
    const auto keep = [weak, path = conflict.path](bool mine) {
        return [weak, path, mine] {
            if (auto g = weak.lock())
                g->keepMine.modify([&](auto& choices) { choices[path] = mine; });
        };
    };
    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    // Comparing an optional with a bool is false when the optional is empty. With no choice made,
    // both choice == true here and choice == false below are false, so neither box is marked.
    auto* mine = new OptionBox(GitText::tr("Yours"), std::nullopt, qString(C::mineSubtitle(conflict)), choice == true, 2, keep(true));
    mine->setObjectName(QStringLiteral("conflict.mine"));
    auto* theirs = new OptionBox(qString(C::theirName(conflict)), std::nullopt, qString(C::theirsSubtitle(conflict)), choice == false, 2, keep(false));
    theirs->setObjectName(QStringLiteral("conflict.theirs"));
    options->addWidget(mine, 1);
    options->addWidget(theirs, 1);
    column->addLayout(options);
    return card;
}

QWidget* fieldChoice(const std::shared_ptr<GitModel>& git, const TrevixKit::PullConflict& conflict, const TrevixKit::FieldConflict& field)
{
    auto* view = new Frame(8, true, false);
    view->setObjectName(QStringLiteral("conflict.field"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* label = plainLabel(nameText(field.label));
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    header->addWidget(label);
    // showsBase must be true only for a field that has a base value, because the base is
    // dereferenced below without another check.
    if (C::showsBase(field)) {
        auto* before = plainLabel(GitText::tr("before:"));
        before->setFont(captionFont());
        setShade(before, Shade::secondary);
        header->addWidget(before);
        auto* base = plainLabel(exactText(*field.base));
        base->setFont(systemFont(10, QFont::Normal, true));
        setShade(base, Shade::secondary);
        header->addWidget(base);
    }
    header->addStretch(1);
    column->addLayout(header);

    std::optional<TrevixKit::FieldChoice> current;
    // Choices are stored by file path and then by field id, and either level may be missing. Using
    // find keeps the lookup from adding entries; current stays empty when nothing was chosen,
    // which leaves all the boxes unmarked.
    if (auto path = git->fieldChoices->find(conflict.path); path != git->fieldChoices->end())
        if (auto found = path->second.find(field.id); found != path->second.end())
            current = found->second;
    using Kind = TrevixKit::FieldChoice::Kind;
    std::weak_ptr<GitModel> weak = git;
    // Makes a click handler for one given choice. The ids and the choice are copied into it, since
    // the field and the conflict are references that do not outlive the building of the card.
    const auto choose = [weak, id = field.id, path = conflict.path](TrevixKit::FieldChoice choice) {
        return [weak, id, path, choice] {
            if (auto g = weak.lock())
                g->setFieldChoice(choice, id, path);
        };
    };
    // The number of lines a value may take before it is clamped: 6 for a multiline field, 2 for
    // another. The edit box gets the number too but shows no value, so it has no effect there.
    const int lines = field.isMultiline ? 6 : 2;
    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    // In the reapply stage the user's side is marked as not committed yet; in other stages the box
    // carries no note.
    const std::optional<QString> reapplyNote = conflict.stage == TrevixKit::PullConflict::Stage::reapply
                                                   ? std::optional(GitText::tr("Not committed yet"))
                                                   : std::nullopt;
    auto* mine = new OptionBox(GitText::tr("Yours"), qString(C::valueLine(field.mine)), reapplyNote, current && current->kind == Kind::mine,
                               lines, choose(TrevixKit::FieldChoice::mine()));
    mine->setObjectName(QStringLiteral("conflict.field.mine"));
    options->addWidget(mine, 1);
    auto* theirs = new OptionBox(qString(C::theirName(conflict)), qString(C::valueLine(field.theirs)),
                                 conflict.theirSummary ? std::optional(nameText(*conflict.theirSummary)) : std::nullopt,
                                 current && current->kind == Kind::theirs, lines, choose(TrevixKit::FieldChoice::theirs()));
    theirs->setObjectName(QStringLiteral("conflict.field.theirs"));
    options->addWidget(theirs, 1);
    // The edit box is offered just for fields that allow it. Choosing it stores the edited kind
    // together with its starting text, and the editor below appears once the card is built again
    // with that choice.
    if (field.isEditable) {
        auto* edit = new OptionBox(GitText::tr("Edit…"), std::nullopt, GitText::tr("Write your own version, starting from both."),
                                   current && current->kind == Kind::edited, lines,
                                   choose(TrevixKit::FieldChoice::edited(C::startingText(field))));
        edit->setObjectName(QStringLiteral("conflict.field.edit"));
        options->addWidget(edit, 1);
    }
    column->addLayout(options);
    if (current && current->kind == Kind::edited) {
        // Each edit replaces the stored choice with the whole current text, so the model holds
        // what was typed without a separate save step. That store signals a change as well, which
        // is why rebuild spares an editor that has the focus.
        const auto store = [weak, id = field.id, path = conflict.path](const QString& text) {
            if (auto g = weak.lock())
                g->setFieldChoice(TrevixKit::FieldChoice::edited(text.toStdString()), id, path);
        };
        if (field.isMultiline) {
            auto* editor = new QPlainTextEdit(qString(current->text));
            // rebuild recognises an editor being typed in by this object name. The single-line
            // editor below carries the same one, and a change has to be made in all three places.
            editor->setObjectName(QStringLiteral("conflict.edit.text"));
            editor->setFont(systemFont(12, QFont::Normal, true));
            editor->setFixedHeight(120);
            // The signal carries no text, so the handler reads it from the editor. It is connected
            // after the constructor has filled the editor, so building the card does not write to
            // the model.
            QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [editor, store] { store(editor->toPlainText()); });
            column->addWidget(editor);
        } else {
            auto* editor = new QLineEdit(qString(current->text));
            editor->setObjectName(QStringLiteral("conflict.edit.text"));
            editor->setFont(systemFont(12, QFont::Normal, true));
            editor->setPlaceholderText(GitText::tr("Your version of %1").arg(nameText(field.label)));
            // textEdited is sent for the user's edits and not for text set by code, and its
            // argument is passed straight to store.
            QObject::connect(editor, &QLineEdit::textEdited, editor, store);
            column->addWidget(editor);
        }
    }
    return view;
}

// The merge passed in was worked out with the choices made so far. Its combined part is listed for
// information, without controls, and each of its conflicts gets a choice of its own below.
QWidget* fieldCard(const std::shared_ptr<GitModel>& git, const TrevixKit::PullConflict& conflict, const TrevixKit::FieldMerge& merge)
{
    // On the control background (the text field colour), a role of its own beside the surface.
    auto* card = new Frame(10, true, true);
    card->setObjectName(QStringLiteral("conflict.card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(cardHeader(git, conflict, GitText::tr("Open the File in an Editor")));
    auto* sentence = plainLabel(qString(C::fieldSentence(conflict, merge.conflicts.size())));
    sentence->setObjectName(QStringLiteral("conflict.sentence"));
    sentence->setWordWrap(true);
    setShade(sentence, Shade::secondary);
    column->addWidget(sentence);
    const auto heading = [](const QString& text) {
        auto* label = plainLabel(text.toUpper());
        QFont font = captionFont();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        setShade(label, Shade::secondary);
        return label;
    };
    if (!merge.combined.empty()) {
        column->addWidget(heading(GitText::tr("Combined automatically")));
        auto* list = new Frame(8, true, true);
        list->setObjectName(QStringLiteral("conflict.combined"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        bool first = true;
        for (const auto& combined : merge.combined) {
            // A divider goes before each row but the first, so three rows get two dividers and
            // none sits against the frame.
            if (!first) {
                auto* divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
                rows->addWidget(divider);
            }
            first = false;
            auto* row = new QHBoxLayout;
            row->setContentsMargins(10, 6, 10, 6);
            row->setSpacing(8);
            row->addWidget(new SymbolView("checkmark", 12, Shade::green));
            auto* label = plainLabel(nameText(combined.change.label));
            QFont medium = label->font();
            medium.setWeight(QFont::Medium);
            label->setFont(medium);
            row->addWidget(label);
            if (auto value = C::combinedValue(combined.change)) {
                auto* text = plainLabel(exactText(*value));
                text->setFont(systemFont(12, QFont::Normal, true));
                // The value's own width is ignored by the layout, so a long one is cut off at the
                // space left instead of widening the card.
                text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                row->addWidget(text, 1);
            } else {
                // Without a value to fill the middle, the stretch still pushes the source to the
                // right edge, in line with the other rows.
                row->addStretch(1);
            }
            auto* source = plainLabel(qString(C::combinedSource(combined.source, conflict)));
            source->setFont(captionFont());
            setShade(source, Shade::secondary);
            row->addWidget(source);
            rows->addLayout(row);
        }
        column->addWidget(list);
    }
    column->addWidget(heading(GitText::tr("Choose a version")));
    for (const auto& field : merge.conflicts)
        column->addWidget(fieldChoice(git, conflict, field));
    return card;
}

} // namespace

ConflictsPage::ConflictsPage(AppModel&, std::shared_ptr<GitModel> git, QWidget* parent) : QWidget(parent), m_git(std::move(git))
{
    setObjectName(QStringLiteral("git.conflictsPage"));
    m_pages = new QStackedLayout(this);
    auto* none = new EmptyNote("checkmark", GitText::tr("No conflict"), GitText::tr("The pull isn’t waiting for anything."));
    none->setObjectName(QStringLiteral("conflict.none"));
    m_pages->addWidget(none);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* inner = new QWidget;
    inner->setMaximumWidth(760);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    // The column fills the width up to 760 pixels, which keeps lines readable in a wide window,
    // and stays at the top when the cards are shorter than the page.
    outer->addWidget(inner, 1, Qt::AlignTop);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);
    // These three values decide which cards exist and what they show, so a change in one of them
    // lays the page out again.
    for (auto* signal : {&m_git->savedPull.changed, &m_git->keepMine.changed, &m_git->fieldChoices.changed})
        observe(this, *signal, [this] { rebuild(); });
    // A running operation affects whether the buttons can be used but not the cards, so they are
    // left alone.
    observe(this, m_git->operation.changed, [this] { refreshFinish(); });
    rebuild();
}

void ConflictsPage::rebuild()
{
    const auto& pull = m_git->savedPull.get();
    // Without a saved pull the old cards stay built behind the empty note. m_finish thus still
    // points to a live button, and refreshFinish returns early for want of a pull.
    if (!pull) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    // Keep the focus of an editor being typed in: when only the choices of an edited field
    // changed, the cards stay as they are.
    if (auto* focused = focusWidget(); focused && focused->objectName() == QLatin1String("conflict.edit.text") && m_shownPull == *pull) {
        refreshFinish();
        return;
    }
    // A copy is kept, not a reference, so that a later pull can be compared with the one the cards
    // were built from.
    m_shownPull = *pull;
    clearLayout(m_column);
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new SymbolView("exclamationmark.triangle", 18));
    auto* title = plainLabel(qString(C::pageTitle(*pull)));
    title->setObjectName(QStringLiteral("conflict.title"));
    title->setFont(systemFont(15, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    headerColumn->addLayout(titleRow);
    auto* explanation = plainLabel(qString(C::explanation(*pull)));
    explanation->setObjectName(QStringLiteral("conflict.explanation"));
    explanation->setWordWrap(true);
    setShade(explanation, Shade::secondary);
    headerColumn->addWidget(explanation);
    m_column->addWidget(header);

    for (const auto& conflict : pull->conflicts) {
        TrevixKit::FieldChoices choices;
        if (auto found = m_git->fieldChoices->find(conflict.path); found != m_git->fieldChoices->end())
            choices = found->second;
        // fieldMerge gives no result when the file can't be settled field by field, and the card
        // then offers the two whole files. The choices go in with the call; a file without any
        // passes an empty set.
        if (auto merge = conflict.fieldMerge(choices))
            m_column->addWidget(fieldCard(m_git, conflict, *merge));
        else
            m_column->addWidget(wholeFileCard(m_git, conflict));
    }
    if (!pull->outside.empty()) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("conflict.outside"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->addWidget(new SymbolView("chevron.left.forwardslash.chevron.right", 14));
        auto* label = plainLabel(GitText::tr("Files outside the space"));
        QFont bold = label->font();
        bold.setWeight(QFont::DemiBold);
        label->setFont(bold);
        heading->addWidget(label, 1);
        column->addLayout(heading);
        auto* text = plainLabel(GitText::tr("Git couldn’t combine these files of the repository. Resolve them in your editor or in a "
                                         "terminal, then come back: KelvorTrevix finishes the pull and puts your changes back. "
                                         "Cancel Pull puts everything back as it was."));
        text->setWordWrap(true);
        setShade(text, Shade::secondary);
        column->addWidget(text);
        for (const auto& path : pull->outside) {
            auto* line = plainLabel(exactText(path));
            line->setFont(systemFont(12, QFont::Normal, true));
            column->addWidget(line);
        }
        m_column->addWidget(section);
    }
    auto* finishRow = new QHBoxLayout;
    finishRow->setSpacing(10);
    m_finish = new QPushButton(qString(C::finishButton(*pull)));
    m_finish->setObjectName(QStringLiteral("conflict.finish"));
    m_finish->setDefault(true);
    connect(m_finish, &QPushButton::clicked, this, [this] { m_git->finishPull(); });
    finishRow->addWidget(m_finish);
    // The previous button was handed over for deletion by clearLayout. The pointer is cleared
    // because showsCancel may say no this time, and refreshFinish would otherwise use a deleted
    // button.
    m_cancel = nullptr;
    if (C::showsCancel(*pull)) {
        m_cancel = new QPushButton(GitText::tr("Cancel Pull"));
        m_cancel->setObjectName(QStringLiteral("conflict.cancel"));
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_git->cancelPull(); });
        finishRow->addWidget(m_cancel);
    }
    m_help = plainLabel({});
    m_help->setObjectName(QStringLiteral("conflict.help"));
    m_help->setFont(captionFont());
    m_help->setWordWrap(true);
    setShade(m_help, Shade::secondary);
    finishRow->addWidget(m_help, 1);
    m_column->addLayout(finishRow);
    m_column->addStretch(1);
    // Comes last because it sets the state of the buttons and the help label, all of which have
    // just been created.
    refreshFinish();
}

void ConflictsPage::refreshFinish()
{
    const auto& pull = m_git->savedPull.get();
    // m_finish is null until a pull has been shown once. m_help is created in the same pass, so
    // this test covers it too.
    if (!pull || !m_finish)
        return;
    // Every conflict must be resolved: with one of two settled, ready is false. A pull that
    // stopped on outside files alone has an empty list, for which all_of is true, so those files
    // don't hold the button back here.
    const bool ready = std::ranges::all_of(pull->conflicts, [this](const auto& conflict) { return m_git->isResolved(conflict); });
    const bool idle = !m_git->operation->has_value();
    m_finish->setEnabled(ready && idle);
    // Cancelling needs no choices, just that no operation is running.
    if (m_cancel)
        m_cancel->setEnabled(idle);
    m_help->setText(qString(C::help(*pull, ready)));
}

// ---- Notice

GitNotice::GitNotice(std::shared_ptr<GitModel> git, QWidget* window) : QWidget(window), m_git(std::move(git))
{
    setObjectName(QStringLiteral("git.notice"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    m_text = plainLabel({});
    m_text->setFont(calloutFont());
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    QPalette palette = m_text->palette();
    // The band is painted in a fixed dark colour whatever the theme, so its text gets a fixed
    // light one instead of the theme's.
    palette.setColor(QPalette::WindowText, QColor(245, 241, 235));
    m_text->setPalette(palette);
    row->addWidget(m_text);
    // The band is a child of the window outside its layouts, so nothing moves it when the window
    // changes size; it watches the window's events to do that itself.
    window->installEventFilter(this);
    observe(this, m_git->notice.changed, [this] { refresh(); });
    refresh();
}

void GitNotice::refresh()
{
    const auto& notice = m_git->notice.get();
    setVisible(notice.has_value());
    if (notice) {
        m_text->setText(qString(*notice));
        place();
        // Brings the band above sibling widgets that were added to the window after it.
        raise();
    }
}

void GitNotice::place()
{
    auto* window = parentWidget();
    if (!window || !m_git->notice->has_value())
        return;
    // The band leaves 16 pixels on each side and is at most 520 wide, at least 80. A window of 800
    // gives min(520, 768) = 520; one of 100 gives 68, raised to 80.
    const int most = std::max(80, std::min(520, window->width() - 32));
    const int natural = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 2;
    // 28 is the sum of the layout's left and right margins, and the 16 added to the height below
    // that of the top and bottom ones, so they must change with the margins in the constructor. In
    // a window of 800 by 600, a text 302 wide and 18 high makes a band of 330 by 34 at (235, 550).
    const int textWidth = std::min(natural, most - 28);
    const int textHeight = m_text->heightForWidth(textWidth) > 0 ? m_text->heightForWidth(textWidth) : m_text->sizeHint().height();
    const QSize size(textWidth + 28, textHeight + 16);
    setGeometry((window->width() - size.width()) / 2, window->height() - 16 - size.height(), size.width(), size.height());
}

bool GitNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // Returning false lets the window handle the event as well; true would swallow its resize.
    return false;
}

void GitNotice::mousePressEvent(QMouseEvent*)
{
    // The notice is cleared in the model, not just hidden here. The change signal then runs
    // refresh, which hides the band, and the next notice shows it again.
    m_git->notice.set(std::nullopt);
}

void GitNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The cast drops the fraction: 0.96 * 255 = 244.8 becomes an alpha of 244, so a little of the
    // window shows through.
    painter.fillPath(path, QColor(27, 49, 73, static_cast<int>(0.96 * 255)));
}

} // namespace KelvorTrevix::ui
