/*
 * Declares two QWidget pages that hold the ids of what they show as strings, next to a reference
 * to a ViewContext, so the context has to outlive both. The public accessors hand out the page's
 * own child widgets and models as raw pointers, and refresh() stays private to each page.
 */
#pragma once
// The detail pages of a collection, a folder and an environment: their names, descriptions,
// authorization, scripts and variables, edited straight into the application model, and an
// environment's values kept on this computer.
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <TrevixKit/model/Event.h>

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QCheckBox;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;

namespace KelvorTrevix::ui {

class AuthEditor;
class KeyValueEditor;
class ScriptsEditor;
class SectionTabBar;

// A collection's page, or a folder's when a folder id is given.
class ContainerPage : public QWidget {
    Q_OBJECT
public:
    ContainerPage(ViewContext& context, std::string collectionID, std::optional<std::string> folderID, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QLabel* countLine() const { return m_count; }
    KeyValueEditor* variables() const { return m_variables; }
    ScriptsEditor* scripts() const { return m_scripts; }

private:
    void refresh();
    // The callback gets the three parts by reference, so one signature fits a collection and a
    // folder alike; resetting an optional leaves that part without a value.
    void change(const std::function<void(std::string& name, std::optional<std::string>& description, std::optional<TrevixKit::Auth>& auth)>& edit);

    ViewContext& m_context;
    std::string m_collectionID;
    // Empty on a collection's page, so test it before reading it.
    std::optional<std::string> m_folderID;
    QStackedLayout* m_stack;
    QWidget* m_page;
    QWidget* m_gone;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QLabel* m_count;
    AuthEditor* m_auth;
    ScriptsEditor* m_scripts;
    TrevixKit::Event::Listen m_listen = TrevixKit::Event::Listen::prerequest();
    // Null until assigned, so variables() can return null before then; the members above without
    // an initialiser hold no usable value until the constructor sets them.
    KeyValueEditor* m_variables = nullptr;
    QLabel* m_variablesNote = nullptr;
    bool m_syncing = false;
};

class EnvironmentPage : public QWidget {
    Q_OBJECT
public:
    EnvironmentPage(ViewContext& context, std::string environmentID, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QStandardItemModel* localValues() const { return m_local; }
    QTreeView* localValuesView() const { return m_localView; }
    KeyValueEditor* variables() const { return m_values; }
    QLabel* note() const { return m_note; }

private:
    void refresh();

    ViewContext& m_context;
    std::string m_id;
    QStackedLayout* m_stack;
    QWidget* m_page;
    QWidget* m_gone;
    // This and m_active start as null, while the pointers below have no value before the
    // constructor gives them one.
    QLineEdit* m_name = nullptr;
    QCheckBox* m_active = nullptr;
    QLabel* m_note;
    KeyValueEditor* m_values;
    QWidget* m_localBox;
    QStandardItemModel* m_local;
    QTreeView* m_localView;
    bool m_syncing = false;
};

} // namespace KelvorTrevix::ui
