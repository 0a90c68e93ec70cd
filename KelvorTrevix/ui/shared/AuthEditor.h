#pragma once
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <TrevixKit/model/Auth.h>

#include <QFont>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace KelvorTrevix {
class AppModel;
class RequestTab;
}

namespace KelvorTrevix::ui {

// A text field for values that may be credentials: masked with a reveal button ("eye") when
// secure. It writes only through onTextChanged, on every keystroke, and never inspects the value.
// Revealed or plain, it shows the value's invisible and bidi characters as marks, while what it
// hands back and what a copy gives are the exact characters.
class SecretAwareField : public QWidget {
public:
    SecretAwareField(bool secure, const QString& identifier, QWidget* parent = nullptr);

    // A text from the model; the caret stays where it is when the text is unchanged.
    void setText(const QString&);
    std::function<void(const std::string&)> onTextChanged;

    QLineEdit* field() const { return m_field; }
    QToolButton* revealButton() const { return m_reveal; }   // none unless secure
    bool reveals() const { return m_reveals; }
    void setReveals(bool);

private:
    QLineEdit* m_field;
    QToolButton* m_reveal = nullptr;
    bool m_reveals = false;
    std::string m_exact;
};

// Edits the auth of a request, folder or collection: the type picker with its caption, and
// the form of the chosen kind; when inheriting, the auth that applies and where it comes from.
// It keeps no state: everything is drawn from the auth it reads.
class AuthEditor : public QWidget {
public:
    using Inherited = AuthEditorText::InheritedAuth;

    AuthEditor(std::function<std::optional<TrevixKit::Auth>()> read, std::function<void(std::optional<TrevixKit::Auth>)> write,
               bool allowsInherit, QWidget* parent = nullptr);

    // The auth of a request tab, with the inherited auth the model computes for it; follows
    // the tab's changes.
    static AuthEditor* forRequest(AppModel&, std::shared_ptr<RequestTab>, QWidget* parent = nullptr);

    void setInherited(std::optional<Inherited>);
    // Draws the auth read again (the host calls it when its auth changes).
    void refresh();

    QComboBox* typePicker() const { return m_picker; }
    QLabel* caption() const { return m_caption; }
    QLabel* inheritedLine() const { return m_inheritedLine; }   // none unless inheriting
    SecretAwareField* field(const std::string& key) const;
    QLabel* warning(const std::string& key) const;             // the "saved as written" note
    QComboBox* placementPicker() const { return m_placement; }  // "Add to", API key only

protected:
    void changeEvent(QEvent*) override;

private:
    void choose(int index);
    void rebuildForm(const AuthChoice&);
    void updateForm();

    std::function<std::optional<TrevixKit::Auth>()> m_read;
    std::function<void(std::optional<TrevixKit::Auth>)> m_write;
    bool m_allowsInherit;
    std::optional<Inherited> m_inherited;
    std::vector<AuthChoice> m_choices;   // the picker's entries, in order
    std::optional<AuthChoice> m_formChoice;

    QComboBox* m_picker;
    QLabel* m_caption;
    QWidget* m_form;
    QGridLayout* m_grid = nullptr;
    QLabel* m_inheritedLine = nullptr;
    // The inherited line as last measured, with the font and widest width it was measured at.
    QString m_measuredLine;
    QFont m_measuredFont;
    int m_measuredWidest = -1;
    QComboBox* m_placement = nullptr;
    std::map<std::string, SecretAwareField*> m_fields;
    std::map<std::string, QLabel*> m_warnings;
};

} // namespace KelvorTrevix::ui
