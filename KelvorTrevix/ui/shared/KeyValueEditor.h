#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QHeaderView;
class QTableView;

namespace KelvorTrevix::ui {

// The title band of a two-column table, as the key/value editor draws it: caption font at
// medium weight in the secondary colour, on a faint band with a separator line below, kept
// as the palette changes. The response's header tables use it too. `seeThrough`: outside its
// sections the band shows what is behind it rather than the desktop's grey.
void styleHeaderBand(QHeaderView*, bool seeThrough = false);

// The one editor of key/value rows (parameters, headers, form fields, variables). It owns no
// rows: it reads the caller's rows and writes the whole list back on every change, so the
// caller sees each keystroke. An item model over the rows, so a thousand rows cost no
// thousand widgets; the only editor widget is the one field being edited.
class KeyValueEditor : public QWidget {
public:
    struct Options {
        QString keyPlaceholder;     // title of the key column: "Key" or "Variable"
        QString valuePlaceholder;   // "Value"
        bool allowsFiles = false;
        bool allowsSecrets = false;
        bool showsDescription = false;
        bool fixedKeys = false;
    };
    using Rows = std::vector<TrevixKit::KeyValue>;

    KeyValueEditor(Options, std::function<Rows()> read, std::function<void(Rows)> write, QWidget* parent = nullptr);

    // Reads the rows again (the caller calls it when its rows change); a row being edited
    // keeps its field, text and caret.
    void refresh();
    // Keys fixed: no draft row, no deleting (the rows of a file that can't be written now).
    void setFixedKeys(bool);

    // How a file row's file is chosen; the platform's open dialog unless replaced. None: cancelled.
    std::function<std::optional<std::string>()> chooseFile;

    QTableView* table() const { return m_table; }
    class Model;
    Model* model() const { return m_model; }

private:
    QTableView* m_table;
    Model* m_model;
};

// The rows as a table: the caller's rows and, unless keys are fixed, the draft row last.
class KeyValueEditor::Model : public QAbstractTableModel {
public:
    enum class Column { enabled, key, value, type, description, remove };
    // Roles beyond Qt's: the row's type ("file", "secret", …) and whether it is the draft.
    static constexpr int typeRole = Qt::UserRole + 1;
    static constexpr int draftRole = Qt::UserRole + 2;
    static constexpr int revealedRole = Qt::UserRole + 3;
    static constexpr int srcRole = Qt::UserRole + 4;

    Model(Options, std::function<Rows()> read, std::function<void(Rows)> write, QObject* parent);

    const Options& options() const { return m_options; }
    std::vector<Column> columns() const { return m_columns; }
    Column columnAt(int column) const { return m_columns.at(column); }
    int columnOf(Column) const;   // -1 when the editor has no such column
    const KelvorPlatform::UUID& draftID() const { return m_draftID; }
    bool isDraft(int row) const;
    KelvorPlatform::UUID idAt(int row) const;
    int rowOf(const KelvorPlatform::UUID&) const;   // -1 when no line has it

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex&, int role) const override;
    bool setData(const QModelIndex&, const QVariant&, int role) override;
    Qt::ItemFlags flags(const QModelIndex&) const override;
    QVariant headerData(int section, Qt::Orientation, int role) const override;

    void refresh();
    void setFixedKeys(bool);
    void removeRow(int row);
    void setFile(int row, bool isFile);   // the text/file menu
    void setSrc(int row, const std::string& path);
    void toggleReveal(int row);

private:
    TrevixKit::KeyValue rowAt(int row) const;
    // Writes one row through the binding, unless the row holds it already; the draft row becomes
    // a real row when it holds something.
    void writeRow(int row, const TrevixKit::KeyValue&);

    Options m_options;
    std::function<Rows()> m_read;
    std::function<void(Rows)> m_write;
    std::vector<Column> m_columns;
    Rows m_rows;
    KelvorPlatform::UUID m_draftID = KelvorPlatform::UUID::random();
    std::set<std::string> m_revealed;   // ids of secret rows shown in clear
};

} // namespace KelvorTrevix::ui
