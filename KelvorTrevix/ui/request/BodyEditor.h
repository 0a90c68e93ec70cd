#pragma once
#include <TrevixKit/model/RequestBody.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace KelvorTrevix::ui {

class BeautifyCheck;
class CodeTextView;
class KeyValueEditor;

// The Body section: a row of mode buttons (with the raw language and Beautify), and under it
// the mode's own content. It keeps nothing: every change is made in the owner's body through
// `edit` at once, and the owner calls refresh() when its body changes. The raw text may be
// large: a key writes it once, and whether Beautify can format it is tested off the window's
// thread once typing pauses.
class BodyEditor : public QWidget {
public:
    using Edit = std::function<void(TrevixKit::RequestBody&)>;
    BodyEditor(std::function<const TrevixKit::RequestBody&()> read, std::function<void(const Edit&)> edit,
               QWidget* parent = nullptr);
    void refresh();

    // How the binary mode's file is chosen; the platform's open dialog unless replaced. None: cancelled.
    std::function<std::optional<std::string>()> chooseFile;

    QRadioButton* modeButton(TrevixKit::RequestBody::Mode) const;
    QComboBox* languagePicker() const { return m_language; }
    QPushButton* beautifyButton() const { return m_beautify; }
    QPushButton* fileButton() const { return m_fileButton; }
    QPushButton* removeFileButton() const { return m_removeFile; }
    QLabel* filePathLabel() const { return m_filePath; }
    CodeTextView* rawView() const { return m_raw; }
    CodeTextView* graphQLQueryView() const { return m_query; }
    CodeTextView* graphQLVariablesView() const { return m_variables; }
    KeyValueEditor* formDataEditor() const { return m_formdata; }
    KeyValueEditor* urlEncodedEditor() const { return m_urlencoded; }
    QWidget* content() const;   // the page of the current mode
    BeautifyCheck* beautifyCheck() const { return m_check; }

private:
    void change(const Edit&);
    void pickFile();

    std::function<const TrevixKit::RequestBody&()> m_read;
    std::function<void(const Edit&)> m_edit;
    BeautifyCheck* m_check;
    bool m_checking = false;   // Beautify shows: its test follows the text
    QButtonGroup* m_modes;
    std::vector<QRadioButton*> m_modeButtons;
    QComboBox* m_language;
    QPushButton* m_beautify;
    QStackedWidget* m_pages;
    KeyValueEditor* m_formdata;
    KeyValueEditor* m_urlencoded;
    CodeTextView* m_raw;
    QPushButton* m_fileButton;
    QLabel* m_filePath;
    QPushButton* m_removeFile;
    CodeTextView* m_query;
    CodeTextView* m_variables;
};

} // namespace KelvorTrevix::ui
