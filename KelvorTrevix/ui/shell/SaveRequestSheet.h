#pragma once
// The Save sheet: places a request or connection tab into a collection or folder of the open
// space under a confirmed name. Shown while AppModel::saveTarget holds the tab; the presenter
// clears it when the sheet closes.
#include <KelvorTrevix/model/shell/SaveSheet.h>
#include <KelvorTrevix/ui/shell/ShellSheetFrame.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace KelvorTrevix {
class AppModel;
class ItemTab;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

class SaveRequestSheet : public ShellSheetFrame {
public:
    SaveRequestSheet(AppModel&, std::shared_ptr<ItemTab>, QWidget* window);

    QLineEdit* nameField() const { return m_name; }
    QListView* destinations() const { return m_list; }
    QLineEdit* collectionNameField() const { return m_collectionName; }
    QLabel* explanation() const { return m_explanation; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<SaveSheet::Destination>& destination() const { return m_destination; }
    // The rows listed now, in order.
    const std::vector<SaveSheet::Row>& rows() const { return m_rows; }
    // Selects a row of the list (none clears the selection).
    void selectRow(std::optional<int> row);

private:
    void refreshRows();
    void refreshPlace();
    void refreshSave();
    void save();

    AppModel& m_model;
    std::shared_ptr<ItemTab> m_tab;
    bool m_connection;
    std::vector<SaveSheet::Row> m_rows;
    std::optional<SaveSheet::Destination> m_destination;
    QLineEdit* m_name;
    std::string m_exactName;   // the name the field shows with its marks
    QWidget* m_listPart;
    QListView* m_list;
    QStandardItemModel* m_items;
    QWidget* m_newPart;
    QLineEdit* m_collectionName;
    QLabel* m_explanation;
    QPushButton* m_save = nullptr;
};

} // namespace KelvorTrevix::ui
