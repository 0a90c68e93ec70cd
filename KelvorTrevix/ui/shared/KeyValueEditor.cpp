/*
 * Edits a list of key/value rows in a table and hands the whole list back after each change. The
 * model keeps its own copy of the rows, filled by the read callback. Typing, clicks and menus
 * reach it through the delegate, which paints the cells and opens the fields; the model then
 * signals the changed cells and calls the write callback. Unless the keys are fixed, one blank
 * draft line follows the stored rows and becomes a real row when written to. Changes made
 * elsewhere come in only when refresh is called.
 */
#include <KelvorTrevix/model/request/KeyValueRows.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::KeyValue;
using Column = KeyValueEditor::Model::Column;
using KelvorDesign::Shade;

namespace {

constexpr int checkWidth = 30;
constexpr int typeWidth = 94;   // 86 and its padding
constexpr int typePickerInset = 4;   // the picker opened in a Type cell, each side
constexpr int deleteWidth = 28;
// Used for the delegate's size hint, the vertical header's section size and the table's height
// limits, so these agree only as long as they share this value.
constexpr int rowHeight = 30;
constexpr int headerHeight = 26;
constexpr int cellPadding = 8;
constexpr int iconSize = 14;

QString masked(const QString& value)
{
    // One bullet for each UTF-16 unit, so the length still shows: "abc" gives three bullets, and a
    // character outside the basic plane gives two.
    return QString(value.size(), QChar(0x2022));
}

// The small "Text"/"File" menu label at the trailing edge of a key cell.
QRect kindRect(const QRect& cell, const QFontMetrics& metrics)
{
    // The width is that of the wider word plus 14 pixels, whichever kind the row has, so the area
    // stays put when the kind changes. Painting, hit testing and the key field's geometry all take
    // it from here.
    const int width = std::max(metrics.horizontalAdvance(QStringLiteral("Text")), metrics.horizontalAdvance(QStringLiteral("File"))) + 14;
    return {cell.right() - cellPadding - width + 1, cell.top(), width, cell.height()};
}

// The eye icon's place in a secret's value cell, used for painting as well as for clicks.
QRect eyeRect(const QRect& cell)
{
    // QRect::right() is the last pixel inside, hence the + 1. In a cell from x 0 to 199 the icon
    // covers 178 to 191, which leaves the 8 pixels of padding after it.
    return {cell.right() - cellPadding - iconSize + 1, cell.center().y() - iconSize / 2, iconSize, iconSize};
}

// Centres the trash icon in the cell. It is for painting only: a click anywhere in the remove cell
// counts.
QRect trashRect(const QRect& cell)
{
    return {cell.center().x() - iconSize / 2, cell.center().y() - iconSize / 2, iconSize, iconSize};
}

} // namespace

// Draws the cells (dividers, masks, the delete button under the pointer, file buttons) and
// makes the one field being edited. Every keystroke of that field goes to the model at once.
class KeyValueDelegate : public QStyledItemDelegate {
public:
    KeyValueDelegate(KeyValueEditor* editor, KeyValueEditor::Model* model)
        : QStyledItemDelegate(editor)
        , m_editor(editor)
        , m_model(model)
    {
    }

    // The row under the pointer, or -1 for none. The editor sets it from the table's entered
    // signal and clears it when the pointer leaves the viewport; painting reads it to show the
    // trash icon and the "Text" label.
    int hoveredRow = -1;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Column column = m_model->columnAt(index.column());
        // The visible labels are translated, while the item data holds the fixed words stored in
        // the row's type. The order matters too: setEditorData selects "Default" as index 0 and
        // "Secret" as index 1.
        if (column == Column::type) {
            auto* picker = new QComboBox(parent);
            picker->addItem(QCoreApplication::translate("KeyValueEditor", "Default"), QStringLiteral("default"));
            picker->addItem(QCoreApplication::translate("KeyValueEditor", "Secret"), QStringLiteral("secret"));
            // The activated signal comes only from a choice by the user, so the index set by
            // setEditorData doesn't write anything back. The const_cast is needed because
            // createEditor is const and the commitData signal isn't.
            connect(picker, &QComboBox::activated, picker, [this, picker] {
                const_cast<KeyValueDelegate*>(this)->commitData(picker);
            });
            return picker;
        }
        auto* field = new QLineEdit(parent);
        field->setFrame(false);
        // The field being typed into shows the full text background, and being opaque it
        // repaints alone at each keystroke, not the card and the window under it.
        QPalette solid = field->palette();
        QColor base = textBackgroundColor(QApplication::palette());
        base.setAlphaF(1);
        solid.setColor(QPalette::Base, base);
        field->setPalette(solid);
        field->setAutoFillBackground(true);
        field->setObjectName(column == Column::key ? QStringLiteral("kv.key")
                             : column == Column::value ? QStringLiteral("kv.value")
                                                       : QStringLiteral("kv.description"));
        field->setTextMargins(cellPadding - 2, 0, cellPadding - 2, 0);
        if (column == Column::key)
            field->setPlaceholderText(m_model->options().keyPlaceholder);
        else if (column == Column::value)
            field->setPlaceholderText(m_model->options().valuePlaceholder);
        else
            field->setPlaceholderText(QCoreApplication::translate("KeyValueEditor", "Description"));
        // A secret that isn't revealed stays masked while it is typed, by the same two roles the
        // painter uses for the cell.
        if (column == Column::value && index.data(KeyValueEditor::Model::typeRole).toString() == QLatin1String("secret")
            && !index.data(KeyValueEditor::Model::revealedRole).toBool())
            field->setEchoMode(QLineEdit::Password);
        // The index is persistent because the row can move while the field is open. After a model
        // reset it is invalid and yields an empty text instead of another row's.
        copyExactText(field, [index = QPersistentModelIndex(index)] { return index.data(Qt::EditRole).toString().toStdString(); });
        // The model sees every keystroke: the row binding is written as the user types.
        connect(field, &QLineEdit::textEdited, field, [this, field] { const_cast<KeyValueDelegate*>(this)->commitData(field); });
        return field;
    }

    // Runs when a field opens, and again when the view gets a dataChanged signal for just that
    // cell. This second way is how an open field takes up a change made in the model.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A type other than "secret", an unset one included, selects "Default".
        if (auto* picker = qobject_cast<QComboBox*>(editor)) {
            picker->setCurrentIndex(index.data(KeyValueEditor::Model::typeRole).toString() == QLatin1String("secret") ? 1 : 0);
            return;
        }
        // The field shows the marks the cell shows; the exact text stays in the model.
        showMarked(static_cast<QLineEdit*>(editor), index.data(Qt::EditRole).toString().toStdString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* picker = qobject_cast<QComboBox*>(editor)) {
            // Passes the untranslated word held in the item data, which setData stores as the
            // row's type.
            model->setData(index, picker->currentData(), Qt::EditRole);
            return;
        }
        // The edit of the shown text, mapped back: every character the user didn't touch, the
        // invisible ones included, stays as it was.
        const std::string before = index.data(Qt::EditRole).toString().toStdString();
        model->setData(index, QString::fromStdString(markedEdit(static_cast<QLineEdit*>(editor), before)), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // One pixel is left free on each side, so the field doesn't cover the rules painted along
        // the cell's left and bottom edges.
        QRect rect = option.rect.adjusted(1, 1, -1, -1);
        const Column column = m_model->columnAt(index.column());
        // The field ends before the "Text"/"File" label, which stays visible and can be clicked
        // while the key is being typed.
        if (column == Column::key && m_model->options().allowsFiles)
            rect.setRight(kindRect(option.rect, QFontMetrics(captionFont())).left() - 2);
        // The same for the eye: a secret can be shown or hidden while its field is open.
        if (column == Column::value && index.data(KeyValueEditor::Model::typeRole).toString() == QLatin1String("secret"))
            rect.setRight(eyeRect(option.rect).left() - 4);
        // Replaces the rectangle from above instead of narrowing it. In a row of 30 pixels the
        // picker is 24 high, with 4 pixels free at each side; the Type column's width counts on
        // those 4.
        if (column == Column::type)
            rect = option.rect.adjusted(typePickerInset, 3, -typePickerInset, -3);
        editor->setGeometry(rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
    }

    // Draws everything in the cell itself and never calls the base class, so a new column or state
    // has to be handled here. What can be clicked is placed by the same rectangle helpers that
    // editorEvent tests.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = option.palette;
        const Column column = m_model->columnAt(index.column());
        const bool draft = m_model->isDraft(index.row());
        // The model answers the check state for every column, not only the first, which lets each
        // cell find out by itself whether its row is switched off.
        const bool enabled = index.data(Qt::CheckStateRole).toInt() != Qt::Unchecked;
        const QString type = index.data(KeyValueEditor::Model::typeRole).toString();
        const QRect cell = option.rect;
        painter->save();
        // A switched-off row is drawn faded; the draft row never is. Its texts fade as the row
        // does, only as far as an inactive text still reads; a placeholder keeps its own colour,
        // so it never reads as something typed.
        const bool off = !draft && !enabled;
        if (off)
            painter->setOpacity(KelvorDesign::switchedOffStrength);
        // Rules as one-pixel rectangles: a line goes through the stroker, which costs far more
        // per cell on every keystroke's repaint.
        const QColor rule = separatorColor(palette);
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), rule);
        // No rule stands left of the checkbox, the trash icon or the first column, so those narrow
        // cells look joined to their neighbour.
        if (column != Column::enabled && column != Column::remove && index.column() > 0)
            painter->fillRect(QRect(cell.left(), cell.top(), 1, cell.height() - 1), rule);

        const QRect textRect = cell.adjusted(cellPadding, 0, -cellPadding, 0);
        // Draws one elided line. The painter may already be set to the faded strength, so the
        // opacity goes back to 1 here and the fading comes from the ink colour alone; with both,
        // the text would fade twice. The inner save and restore keep this from touching what is
        // drawn next.
        const auto drawText = [&](const QString& text, const QColor& colour, const QRect& rect, const QFont& font, bool placeholder = false) {
            painter->save();
            painter->setFont(font);
            painter->setOpacity(1);
            painter->setPen(off && !placeholder ? switchedOffInk(colour, palette) : colour);
            painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
            painter->restore();
        };
        const QColor faint = shadeColor(Shade::tertiary, palette);
        switch (column) {
        case Column::enabled:
            // The draft line has no checkbox, since there is no stored row yet that could be
            // switched off.
            if (!draft) {
                QStyleOptionButton box;
                box.rect = QRect(cell.center().x() - 7, cell.center().y() - 7, 14, 14);
                box.state = QStyle::State_Enabled | (enabled ? QStyle::State_On : QStyle::State_Off);
                box.palette = palette;
                QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
            }
            break;
        case Column::key: {
            QRect rect = textRect;
            if (m_model->options().allowsFiles) {
                const QFont font = captionFont();
                const QRect kind = kindRect(cell, QFontMetrics(font));
                // The label's space is kept free even when the label is hidden, so the key doesn't
                // shift or elide differently as the pointer passes over the row.
                rect.setRight(kind.left() - 4);
                // A text row shows its label only under the pointer. A file row shows it all the
                // time, since that is not the usual kind.
                if (hoveredRow == index.row() || type == QLatin1String("file"))
                    drawText((type == QLatin1String("file") ? QCoreApplication::translate("KeyValueEditor", "File")
                                                            : QCoreApplication::translate("KeyValueEditor", "Text"))
                                 + QStringLiteral(" ▾"),
                             shadeColor(Shade::secondary, palette), kind, font);
            }
            const QString key = index.data(Qt::DisplayRole).toString();
            // The last argument marks the text as a placeholder, which spares it the switched-off
            // ink.
            drawText(key.isEmpty() ? m_model->options().keyPlaceholder : key, key.isEmpty() ? faint : palette.color(QPalette::Text),
                     rect, font(), key.isEmpty());
            break;
        }
        case Column::value: {
            // A file row has no text value to show. It gets a drawn button instead, and no real
            // widget exists behind it: editorEvent reacts to the click.
            if (type == QLatin1String("file")) {
                const QString src = index.data(KeyValueEditor::Model::srcRole).toString();
                QStyleOptionButton button;
                const QString label = src.isEmpty() ? QCoreApplication::translate("KeyValueEditor", "Select File")
                                                    : QFileInfo(src).fileName();
                const QFontMetrics metrics(font());
                // The 24 pixels kept back hold the warning icon and its gap. In a cell 200 wide
                // the text area is 184, so the button takes at most 160; a label 100 wide gives a
                // button of 120.
                const int width = std::min(textRect.width() - 24, metrics.horizontalAdvance(label) + 20);
                button.rect = QRect(textRect.left(), cell.top() + 4, width, cell.height() - 8);
                // Elided in the middle, so that a long file name keeps both its beginning and its
                // extension.
                button.text = metrics.elidedText(label, Qt::ElideMiddle, width - 12);
                button.state = QStyle::State_Enabled | QStyle::State_Raised;
                button.palette = palette;
                QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
                if (!src.isEmpty() && KeyValueRows::warnsOfUnreadableFile(src.toStdString()))
                    Icons::icon("exclamationmark.triangle.fill")
                        .paint(painter, QRect(button.rect.right() + 6, cell.center().y() - iconSize / 2, iconSize, iconSize));
                break;
            }
            QRect rect = textRect;
            const bool secret = type == QLatin1String("secret");
            if (secret) {
                rect.setRight(eyeRect(cell).left() - 4);
                // The icon shows what a click will do: the struck-out eye hides a value that is
                // now revealed.
                Icons::icon(index.data(KeyValueEditor::Model::revealedRole).toBool() ? "eye.slash" : "eye").paint(painter, eyeRect(cell));
            }
            const QString value = index.data(Qt::DisplayRole).toString();
            drawText(value.isEmpty() ? m_model->options().valuePlaceholder : value,
                     value.isEmpty() ? faint : palette.color(QPalette::Text), rect, font(), value.isEmpty());
            break;
        }
        case Column::type:
            if (!draft)
                drawText(index.data(Qt::DisplayRole).toString() + QStringLiteral("  ▾"), palette.color(QPalette::Text), textRect, captionFont());
            break;
        case Column::description: {
            const QString description = index.data(Qt::DisplayRole).toString();
            drawText(description.isEmpty() ? QCoreApplication::translate("KeyValueEditor", "Description") : description,
                     description.isEmpty() ? faint : shadeColor(Shade::secondary, palette), textRect, font(), description.isEmpty());
            break;
        }
        case Column::remove:
            // With fixed keys no row can be removed, so the icon never appears; the click handler
            // and removeRow test the same option.
            if (!draft && !m_model->options().fixedKeys && hoveredRow == index.row()) {
                // Undoes the fading, so the icon is at full strength on a switched-off row too:
                // such a row can still be deleted.
                painter->setOpacity(1);
                Icons::icon("trash").paint(painter, trashRect(cell));
            }
            break;
        }
        painter->restore();
    }

    // Returning true tells the view that the event is used up, and on a press that also keeps it
    // from opening a field. Apart from the space key, the actions happen on the button's release;
    // a press is only checked for whether it belongs to a drawn control.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // The keyboard's way to the checkbox: space toggles it when its cell is the current one.
        if (event->type() == QEvent::KeyPress && m_model->columnAt(index.column()) == Column::enabled
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !m_model->isDraft(index.row())) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return true;
        }
        // Any event other than a release ends here. A press on a drawn control is used up without
        // an effect, and the release that follows does the work.
        if (event->type() != QEvent::MouseButtonRelease)
            return event->type() == QEvent::MouseButtonPress && swallowsPress(static_cast<QMouseEvent*>(event), option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const Column column = m_model->columnAt(index.column());
        const int row = index.row();
        const QString type = index.data(KeyValueEditor::Model::typeRole).toString();
        // The whole cell counts as the checkbox, not only the 14-pixel box drawn in it.
        if (column == Column::enabled && !m_model->isDraft(row)) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return true;
        }
        // Used up even when nothing is removed, because this cell has no other use.
        if (column == Column::remove) {
            if (!m_model->isDraft(row) && !m_model->options().fixedKeys)
                m_model->removeRow(row);
            return true;
        }
        // The target reaches 4 pixels beyond the icon on each side, 22 by 22 in all. swallowsPress
        // has to use the same enlarged area, otherwise a press near its edge would open the field
        // and the release would toggle the eye.
        if (column == Column::value && type == QLatin1String("secret") && eyeRect(option.rect).adjusted(-4, -4, 4, 4).contains(at)) {
            m_model->toggleReveal(row);
            return true;
        }
        if (column == Column::value && type == QLatin1String("file")) {
            // chooseFile is a replaceable function; when it is empty, the click is used up and
            // nothing happens.
            if (m_editor->chooseFile) {
                // The dialog runs its own loop, in which the rows may change: the row is found
                // again by its id afterwards.
                const auto id = m_model->idAt(row);
                const auto path = m_editor->chooseFile();
                const int now = m_model->rowOf(id);
                // Nothing is written when the choice was cancelled (no path) or when the row was
                // removed in the meantime (-1).
                if (path && now >= 0)
                    m_model->setSrc(now, *path);
            }
            return true;
        }
        if (column == Column::key && m_model->options().allowsFiles && kindRect(option.rect, QFontMetrics(captionFont())).contains(at)) {
            QMenu menu(m_editor);
            QAction* text = menu.addAction(QCoreApplication::translate("KeyValueEditor", "Text"));
            QAction* file = menu.addAction(QCoreApplication::translate("KeyValueEditor", "File"));
            // Taken before the menu opens, for the same reason as with the file dialog. It works
            // for the draft line too, whose id rowOf also finds.
            const auto id = m_model->idAt(row);
            const QAction* chosen = menu.exec(mouse->globalPosition().toPoint());
            const int now = m_model->rowOf(id);   // the menu's loop may have changed the rows
            // A menu closed without a choice returns null, which matches neither action and leaves
            // the row unchanged.
            if ((chosen == text || chosen == file) && now >= 0)
                m_model->setFile(now, chosen == file);
            return true;
        }
        return false;
    }

private:
    // Presses on the controls drawn in a cell act on release and open no field.
    bool swallowsPress(QMouseEvent* mouse, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // These conditions mirror the release branches of editorEvent. A new control drawn in a
        // cell needs an entry in both places.
        const Column column = m_model->columnAt(index.column());
        const QString type = index.data(KeyValueEditor::Model::typeRole).toString();
        const QPoint at = mouse->position().toPoint();
        return column == Column::enabled || column == Column::remove || (column == Column::value && type == QLatin1String("file"))
               || (column == Column::value && type == QLatin1String("secret") && eyeRect(option.rect).adjusted(-4, -4, 4, 4).contains(at))
               || (column == Column::key && m_model->options().allowsFiles
                   && kindRect(option.rect, QFontMetrics(captionFont())).contains(at));
    }

    QFont font() const { return m_editor->font(); }

    KeyValueEditor* m_editor;
    KeyValueEditor::Model* m_model;
};

KeyValueEditor::Model::Model(Options options, std::function<Rows()> read, std::function<void(Rows)> write, QObject* parent)
    : QAbstractTableModel(parent)
    , m_options(std::move(options))
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    // The visible columns, in order, settled here once from the options. With secrets and
    // descriptions there are six and remove is column 5; with neither there are four and remove is
    // column 3. Other code therefore goes through columnAt and columnOf instead of using fixed
    // numbers.
    m_columns = {Column::enabled, Column::key, Column::value};
    if (m_options.allowsSecrets)
        m_columns.push_back(Column::type);
    if (m_options.showsDescription)
        m_columns.push_back(Column::description);
    m_columns.push_back(Column::remove);
    // Read last, once the options and the columns are in place. From here on the model answers
    // from this copy.
    m_rows = m_read();
}

// The position of a column, or -1 when the options leave it out.
int KeyValueEditor::Model::columnOf(Column column) const
{
    const auto found = std::find(m_columns.begin(), m_columns.end(), column);
    return found == m_columns.end() ? -1 : static_cast<int>(found - m_columns.begin());
}

// An id keeps naming its row while positions shift, so callers take it before running a nested
// event loop and go back with rowOf. For the draft line this is the draft's id.
KelvorPlatform::UUID KeyValueEditor::Model::idAt(int row) const
{
    return rowAt(row).id;
}

int KeyValueEditor::Model::rowOf(const KelvorPlatform::UUID& id) const
{
    for (std::size_t at = 0; at < m_rows.size(); ++at) {
        if (m_rows[at].id == id)
            return static_cast<int>(at);
    }
    // The draft line sits right after the stored rows. Any other id that isn't found belongs to no
    // row, which callers must expect as -1.
    return id == m_draftID && !m_options.fixedKeys ? static_cast<int>(m_rows.size()) : -1;
}

// With three stored rows, row 3 is the draft. With fixed keys there is none, and this is false for
// every row.
bool KeyValueEditor::Model::isDraft(int row) const
{
    return !m_options.fixedKeys && row == static_cast<int>(m_rows.size());
}

int KeyValueEditor::Model::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent gives 0. Otherwise the draft line is counted
    // along with the stored rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size()) + (m_options.fixedKeys ? 0 : 1);
}

int KeyValueEditor::Model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Returns a copy that callers change and pass to writeRow, so m_rows isn't altered halfway through
// an edit.
KeyValue KeyValueEditor::Model::rowAt(int row) const
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        return m_rows[row];
    // Any row outside the stored ones gives a blank row with the draft's id. This lets the draft
    // line be read and edited by the same code as a stored row.
    KeyValue draft;
    draft.id = m_draftID;
    return draft;
}

QVariant KeyValueEditor::Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const KeyValue row = rowAt(index.row());
    const Column column = columnAt(index.column());
    // Kept by id rather than by position, so a revealed value stays revealed, and no other one
    // does, when rows move.
    const bool revealed = m_revealed.contains(row.id.string());
    switch (role) {
    case typeRole: return row.type ? QString::fromStdString(*row.type) : QString();
    case draftRole: return isDraft(index.row());
    case revealedRole: return revealed;
    case srcRole: return row.src ? QString::fromStdString(*row.src) : QString();
    // Answered for every column, because the painter asks each cell whether its row is on.
    case Qt::CheckStateRole: return row.isEnabled ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        switch (column) {
        case Column::enabled: return isDraft(index.row()) ? QVariant() : QCoreApplication::translate("KeyValueEditor", "Include this row when sending");
        case Column::remove: return isDraft(index.row()) || m_options.fixedKeys ? QVariant() : QCoreApplication::translate("KeyValueEditor", "Delete this row");
        case Column::value:
            if (row.isFile())
                return row.src && KeyValueRows::warnsOfUnreadableFile(*row.src)
                           ? QCoreApplication::translate("KeyValueEditor", "This file can’t be read. Choose it again.")
                           : QString::fromStdString(row.src.value_or(""));
            if (row.isSecret())
                return revealed ? QCoreApplication::translate("KeyValueEditor", "Hide the value") : QCoreApplication::translate("KeyValueEditor", "Show the value");
            return {};
        case Column::key: return m_options.allowsFiles ? QCoreApplication::translate("KeyValueEditor", "Send this field as text or as a file") : QVariant();
        default: return {};
        }
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        {
        // Shown with their invisible and bidi characters as marks; edited and copied exact.
        const auto text = [role](const std::string& exact) {
            return QString::fromStdString(role == Qt::EditRole ? exact : visibleText(exact));
        };
        // Only the edit role gives the exact text, and for a secret its real value. Display and
        // accessibility get the marked or masked text, so code that shows a value must not take it
        // from the edit role.
        switch (column) {
        case Column::key: return text(row.key);
        case Column::value: {
            // A secret is masked wherever it is shown, also to assistive tools, until revealed.
            return row.isSecret() && !revealed && role != Qt::EditRole ? masked(QString::fromStdString(row.value)) : text(row.value);
        }
        case Column::type: return KeyValueRows::showsSecret(row) ? QCoreApplication::translate("KeyValueEditor", "Secret") : QCoreApplication::translate("KeyValueEditor", "Default");
        case Column::description: return text(row.description.value_or(""));
        default: return {};
        }
        }
    default: return {};
    }
}

// Applies an edit to a copy of the row and leaves the rest to writeRow. It returns false for an
// edit that isn't allowed, and true for an accepted one even if it changes nothing.
bool KeyValueEditor::Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    KeyValue row = rowAt(index.row());
    const Column column = columnAt(index.column());
    if (role == Qt::CheckStateRole && column == Column::enabled) {
        // The draft can be neither switched off nor given a type. Only text typed into its key,
        // value or description goes on to writeRow from here.
        if (isDraft(index.row()))
            return false;
        row.isEnabled = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        const std::string text = value.toString().toStdString();
        switch (column) {
        case Column::key:
            // Refused here as well as in flags, so a caller that goes straight to setData can't
            // rename a fixed key.
            if (m_options.fixedKeys)
                return false;
            row.key = text;
            break;
        case Column::value: row.value = text; break;
        case Column::type:
            if (isDraft(index.row()))
                return false;
            row.type = text;
            break;
        case Column::description: KeyValueRows::setDescription(row, text); break;
        default: return false;
        }
    } else {
        return false;
    }
    writeRow(index.row(), row);
    return true;
}

// The one path for changing a single row: it updates m_rows, signals the cells and then hands out
// the list. Removing a row and refreshing take their own ways, through a reset or a direct update.
void KeyValueEditor::Model::writeRow(int row, const KeyValue& value)
{
    // Copied before the write, which changes m_rows in place; afterwards the old values would be
    // gone and no cell could be compared.
    const KeyValue before = rowAt(row);
    const auto written = KeyValueRows::write(m_rows, value);
    // Without a change there is neither a repaint nor a call to the write callback.
    if (written == KeyValueRows::Written::nothing)
        return;
    const bool appended = written == KeyValueRows::Written::appended;
    if (appended) {
        // The draft line becomes this row in place (same id, same position, so the field
        // being edited stays open); a new draft line appears below it.
        m_draftID = KelvorPlatform::UUID::random();
        beginInsertRows({}, row + 1, row + 1);
        endInsertRows();
    }
    // Only the cells that changed, one by one: a range would repaint the whole table at every
    // keystroke, and the cell being typed into is under its field anyway.
    for (int column = 0; column < columnCount(); ++column) {
        // For an appended row all its cells are signalled, since the checkbox, the type and the
        // trash icon were not drawn on the draft.
        bool changed = appended;
        switch (columnAt(column)) {
        case Column::enabled: changed |= before.isEnabled != value.isEnabled; break;
        // The key cell also shows the "Text"/"File" label, so it depends on the type as well.
        case Column::key: changed |= before.key != value.key || before.type != value.type; break;
        // The value cell can be plain text, a masked secret or a file button with a name, so the
        // type and the path count too.
        case Column::value: changed |= before.value != value.value || before.type != value.type || before.src != value.src; break;
        case Column::type: changed |= before.type != value.type; break;
        case Column::description: changed |= before.description != value.description; break;
        case Column::remove: break;
        }
        if (changed)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    }
    // Called last, when m_rows already holds the edit. If the owner calls refresh in response and
    // reads back the same list, the ids match and no reset closes the open field.
    m_write(m_rows);
}

// Decides which cells open a field. The checkbox column isn't marked as user-checkable, because
// the delegate toggles it by itself.
Qt::ItemFlags KeyValueEditor::Model::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column column = columnAt(index.column());
    const KeyValue row = rowAt(index.row());
    switch (column) {
    case Column::key:
        if (!m_options.fixedKeys)
            flags |= Qt::ItemIsEditable;
        break;
    case Column::value:
        // A file's value is chosen with the drawn button, so no text field may open over it.
        if (!row.isFile())
            flags |= Qt::ItemIsEditable;
        break;
    case Column::description: flags |= Qt::ItemIsEditable; break;
    case Column::type:
        if (!isDraft(index.row()))
            flags |= Qt::ItemIsEditable;
        break;
    case Column::enabled:
    case Column::remove: break;
    }
    return flags;
}

namespace {

// Restyles a header band when its palette changes (light to dark).
class HeaderBandStyler : public QObject {
public:
    // The header is the parent, so the styler is deleted together with it and needs no other
    // owner.
    explicit HeaderBandStyler(QHeaderView* header)
        : QObject(header), m_header(header)
    {
        header->installEventFilter(this);
        restyle();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_header && event->type() == QEvent::PaletteChange)
            restyle();
        // Only watches: the header still gets the event.
        return false;
    }

private:
    void restyle()
    {
        const QPalette palette = m_header->palette();
        QColor band = separatorColor(palette);
        // A quarter of the rule's own strength: an alpha of 0.4 becomes 0.1, so the band is a
        // fainter tint of the same colour.
        band.setAlphaF(band.alphaF() * 0.25f);
        // The band's own sections are filled; around them, where asked, the table's background shows.
        const QString around = m_header->property("bandSeeThrough").toBool() ? QStringLiteral("QHeaderView { background: transparent; } ") : QString();
        // The first arg call fills %1 to %3 with the three colours, the second fills %4 with the
        // number. The padding is one less than a cell's because the left border adds a pixel,
        // which lines the titles up with the text below.
        const QString sheet = around + QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3;"
                                             " border-left: 1px solid %3; padding-left: %4px; }"
                                             "QHeaderView::section:first { border-left: none; }")
                                  .arg(band.name(QColor::HexArgb), shadeColor(Shade::secondary, palette).name(QColor::HexArgb),
                                       separatorColor(palette).name(QColor::HexArgb))
                                  .arg(cellPadding - 1);
        // Changing the style sheet can bring on another palette event. An equal sheet is not set
        // again, so restyling comes to an end.
        if (m_header->styleSheet() != sheet)
            m_header->setStyleSheet(sheet);
    }

    QHeaderView* m_header;
};

} // namespace

void styleHeaderBand(QHeaderView* header, bool seeThrough)
{
    // Set before the styler is made, since its constructor already reads this property to build
    // the first sheet.
    header->setProperty("bandSeeThrough", seeThrough);
    QFont headerFont = captionFont();
    headerFont.setWeight(QFont::Medium);
    header->setFont(headerFont);
    header->setFixedHeight(headerHeight);
    header->setHighlightSections(false);
    // Owned by the header. Each call adds one more styler, so a header should be passed in once.
    new HeaderBandStyler(header);
}

QVariant KeyValueEditor::Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Covers only the horizontal titles. The range is tested before columnAt is asked for the
    // section.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    switch (columnAt(section)) {
    // The placeholder texts double as column titles, so changing the option changes both.
    case Column::key: return m_options.keyPlaceholder;
    case Column::value: return m_options.valuePlaceholder;
    case Column::type: return QCoreApplication::translate("KeyValueEditor", "Type");
    case Column::description: return QCoreApplication::translate("KeyValueEditor", "Description");
    default: return QString();
    }
}

// Takes in the owner's current rows while disturbing the view as little as possible. Values that
// changed under the same ids are updated in place; a row added, removed or moved needs a reset,
// which closes an open field.
void KeyValueEditor::Model::refresh()
{
    Rows rows = m_read();
    // Compares the ids in order, not the contents: ids a, b against a, c or b, a give a reset,
    // while a new value in b updates only that row. The sizes are compared first, so std::equal
    // doesn't run past the end of m_rows.
    const bool sameLines = rows.size() == m_rows.size()
                           && std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const KeyValue& a, const KeyValue& b) { return a.id == b.id; });
    if (!sameLines) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // The type has its own comparison, so a change of type alone is enough to update the row.
        if (rows[at] == m_rows[at] && rows[at].type == m_rows[at].type)
            continue;
        // Stored before the signals go out, because the view reads the new values back through
        // data.
        m_rows[at] = rows[at];
        // One cell at a time, so an open field takes a change made elsewhere.
        for (int column = 0; column < columnCount(); ++column)
            Q_EMIT dataChanged(index(static_cast<int>(at), column), index(static_cast<int>(at), column));
    }
}

void KeyValueEditor::Model::setFixedKeys(bool fixed)
{
    if (m_options.fixedKeys == fixed)
        return;
    // The draft line comes or goes with this option, so the row count can change by one. The
    // option and the rows change together inside the reset, and no view sees one without the
    // other.
    beginResetModel();
    m_options.fixedKeys = fixed;
    m_rows = m_read();
    endResetModel();
}

void KeyValueEditor::Model::removeRow(int row)
{
    // The draft isn't a stored row, and fixed rows must stay. The range test also covers the -1
    // that rowOf gives for a missing row.
    if (isDraft(row) || m_options.fixedKeys || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // The removal is made on a copy, so m_rows keeps the old list until the reset has begun.
    Rows rows = m_rows;
    const auto id = rows[row].id;
    KeyValueRows::remove(rows, id);
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // Sent after the reset has ended, so an owner that calls back into the model finds it
    // complete.
    m_write(std::move(rows));
}

// Like setSrc, changes a copy and sends it through writeRow, so a click is signalled and handed to
// the owner just as typed text is.
void KeyValueEditor::Model::setFile(int row, bool isFile)
{
    KeyValue value = rowAt(row);
    KeyValueRows::setFile(value, isFile);
    writeRow(row, value);
}

void KeyValueEditor::Model::setSrc(int row, const std::string& path)
{
    KeyValue value = rowAt(row);
    KeyValueRows::chooseFile(value, path);
    writeRow(row, value);
}

void KeyValueEditor::Model::toggleReveal(int row)
{
    const std::string id = rowAt(row).id.string();
    // erase returns how many entries it removed: 1 means the value was revealed and is hidden now,
    // 0 means it was hidden and gets added. This is a state of the view alone, so the write
    // callback isn't called.
    if (!m_revealed.erase(id))
        m_revealed.insert(id);
    const int column = columnOf(Column::value);
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

KeyValueEditor::KeyValueEditor(Options options, std::function<Rows()> read, std::function<void(Rows)> write, QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableView)
    , m_model(new Model(std::move(options), std::move(read), std::move(write), this))
{
    // The default for a public member that a host can replace. An empty path means the dialog was
    // cancelled, and it becomes nullopt so that the row keeps its file.
    chooseFile = [this]() -> std::optional<std::string> {
        const QString path = QFileDialog::getOpenFileName(window(), QCoreApplication::translate("KeyValueEditor", "Choose a File"));
        if (path.isEmpty())
            return std::nullopt;
        return path.toStdString();
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CardBackground(m_table));

    m_table->setObjectName(QStringLiteral("kv.table"));
    m_table->setModel(m_model);
    auto* delegate = new KeyValueDelegate(this, m_model);
    m_table->setItemDelegate(delegate);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // A single click opens a field, as does moving to a cell or typing in it. The delegate
    // therefore has to hold back presses on its drawn controls.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Without tracking, the entered signal would come only while a button is held down, and the
    // row under the pointer would not be known.
    m_table->setMouseTracking(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The viewport paints no background of its own, which lets the card behind the table show
    // through.
    m_table->viewport()->setAutoFillBackground(false);

    auto* header = m_table->horizontalHeader();
    header->setFixedHeight(headerHeight);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(checkWidth);
    // The band lies over the pane's surface: the header itself is see-through.
    styleHeaderBand(header, true);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        switch (m_model->columnAt(column)) {
        case Column::enabled:
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, checkWidth);
            break;
        case Column::remove:
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, deleteWidth);
            break;
        case Column::type: {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            // As wide as the picker that opens in it needs for its longest choice, in the
            // language shown ("Predefinito" was cut to "Predefi…").
            QComboBox picker;
            picker.setFont(m_table->font());
            picker.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            picker.addItems({QCoreApplication::translate("KeyValueEditor", "Default"), QCoreApplication::translate("KeyValueEditor", "Secret")});
            // Never below 94 pixels. A picker that asks for 80 leaves the column at 94, while one
            // that asks for 110 makes it 118, its 4 free pixels at each side included.
            header->resizeSection(column, std::max(typeWidth, picker.sizeHint().width() + 2 * typePickerInset));
            break;
        }
        // Key, value and description share whatever width the fixed columns leave over.
        default: header->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }

    connect(m_table, &QTableView::entered, this, [this, delegate](const QModelIndex& index) {
        // Moving within a row repaints nothing. On a new row the whole viewport is updated, since
        // the old row loses its icon as the new one gains it.
        if (delegate->hoveredRow != index.row()) {
            delegate->hoveredRow = index.row();
            m_table->viewport()->update();
        }
    });
    // Palette changes restyle the header band; leaving the rows clears the pointer's row.
    struct Watcher : QObject {
        Watcher(KeyValueEditor* editor, KeyValueDelegate* delegate)
            : QObject(editor), editor(editor), delegate(delegate) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The viewport gets the mouse events, so leaving it is what counts. Without this the
            // last row would keep its trash icon after the pointer has gone.
            if (event->type() == QEvent::Leave && watched == editor->table()->viewport()) {
                delegate->hoveredRow = -1;
                editor->table()->viewport()->update();
            }
            return false;
        }
        KeyValueEditor* editor;
        KeyValueDelegate* delegate;
    };
    auto* watcher = new Watcher(this, delegate);
    m_table->viewport()->installEventFilter(watcher);
    m_table->installEventFilter(watcher);

    // The table is as tall as its rows and never taller; past eight rows it may scroll
    // within what its host gives it.
    const auto fitHeight = [this] {
        // Includes the draft line. Three stored rows make four lines, so the minimum and the
        // maximum are both 4 * 30 + 26 + 2 = 148. Twelve lines give a minimum of 268 and a maximum
        // of 388, and scrolling begins when the host gives less than that.
        const int rows = m_model->rowCount();
        m_table->setMinimumHeight(std::min(rows, 8) * rowHeight + headerHeight + 2);
        m_table->setMaximumHeight(rows * rowHeight + headerHeight + 2);
    };
    // Called once by hand, because the model read its first rows before these signals were
    // connected.
    fitHeight();
    // An appended row arrives as an insertion. Removals, new lists and a change of the fixed keys
    // all arrive as a reset, so these two signals cover every change of the row count.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, fitHeight);
}

void KeyValueEditor::refresh()
{
    m_model->refresh();
}

// Switches the draft line, key editing and row removal on or off together, for a table already on
// screen.
void KeyValueEditor::setFixedKeys(bool fixed)
{
    m_model->setFixedKeys(fixed);
}

} // namespace KelvorTrevix::ui
