/*
 * Declares the widget that shows and edits one request tab, with accessors to its parts.
 * Construction runs the build methods once; after that the update methods carry changes from the
 * tab and the model to the widgets. The widget classes are only declared here, so code that uses
 * what an accessor returns must include that class's own header.
 */
#pragma once
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace KelvorTrevix {
class RequestTab;
}

namespace KelvorTrevix::ui {

class AuthEditor;
class BodyEditor;
class KeyValueEditor;
class RequestSettingsView;
class ScriptsEditor;
class SectionTabBar;
class VariableTextField;

// The page of a request tab: the editor over the response view, split by a divider the user
// drags. Everything shown lives in the tab and the model; every control writes through them.
class RequestEditorView : public QWidget {
public:
    // Shares ownership of the tab but keeps only a reference to the context, which must outlive
    // the page.
    RequestEditorView(ViewContext&, std::shared_ptr<RequestTab>, QWidget* parent = nullptr);
    ~RequestEditorView() override;

    // The Send button's action: cancels a send under way, else sends.
    void sendOrCancel();
    void save();

    // The accessors hand out widgets that the page owns, so callers must not delete them.
    QLabel* placeLabel() const { return m_place; }
    QLineEdit* nameField() const { return m_name; }
    QWidget* unsavedMark() const { return m_unsaved; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* codeButton() const { return m_code; }
    QToolButton* methodButton() const { return m_method; }
    VariableTextField* urlField() const { return m_url; }
    QPushButton* sendButton() const { return m_send; }
    SectionTabBar* sectionBar() const { return m_sections; }
    KeyValueEditor* queryEditor() const { return m_query; }
    KeyValueEditor* pathVariablesEditor() const { return m_pathVariables; }
    QLabel* pathVariablesHeading() const { return m_pathHeading; }
    KeyValueEditor* headersEditor() const { return m_headers; }
    AuthEditor* authEditor() const { return m_auth; }
    BodyEditor* bodyEditor() const { return m_body; }
    ScriptsEditor* scriptsEditor() const { return m_scripts; }
    RequestSettingsView* settingsView() const { return m_settings; }
    QSplitter* splitter() const { return m_split; }
    QWidget* sectionContent() const;

protected:
    // Recolours the method and Send buttons when the palette changes.
    void changeEvent(QEvent*) override;

private:
    void updateSendColours();
    QWidget* buildEditor();
    QWidget* buildHeader();
    QWidget* buildAddressRow();
    QWidget* buildParams();
    QWidget* buildHeaders();
    // Not a plain refresh: it creates or deletes the strip when the conditions for it change.
    void updateGitStrip();
    void updateHeader();
    void updateUnsaved();
    void updateRequest();
    void updateSection();
    void updateSendButton();
    void updateMethodColour();

    struct Shown;   // the parts of the request the rows show

    ViewContext& m_context;
    std::shared_ptr<RequestTab> m_tab;
    // A record for comparison, not a second source of truth: edits belong in the tab.
    std::unique_ptr<Shown> m_shown;
    QSplitter* m_split;
    QVBoxLayout* m_gitHolder = nullptr;
    // Null whenever no strip is shown, and updateGitStrip relies on that.
    QWidget* m_gitStrip = nullptr;
    QLabel* m_place = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_unsaved = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_code = nullptr;
    QToolButton* m_method = nullptr;
    VariableTextField* m_url = nullptr;
    // Null until the address row is built, which changeEvent checks before it touches the buttons.
    QPushButton* m_send = nullptr;
    SectionTabBar* m_sections = nullptr;
    QStackedWidget* m_content = nullptr;
    KeyValueEditor* m_query = nullptr;
    KeyValueEditor* m_pathVariables = nullptr;
    QLabel* m_pathHeading = nullptr;
    KeyValueEditor* m_headers = nullptr;
    AuthEditor* m_auth = nullptr;
    BodyEditor* m_body = nullptr;
    ScriptsEditor* m_scripts = nullptr;
    RequestSettingsView* m_settings = nullptr;
};

} // namespace KelvorTrevix::ui
