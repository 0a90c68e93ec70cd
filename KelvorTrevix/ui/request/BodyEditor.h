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

class CodeTextView;
class KeyValueEditor;

// The Body section: a row of mode buttons (with the raw language and Beautify), and under it
// the mode's own content. It keeps nothing: every change goes through `write` at once, and
// the owner calls refresh() when its body changes (once per keystroke, not twice: the raw
// text may be large and Beautify's state formats it whole).
class BodyEditor : public QWidget {
public:
    BodyEditor(std::function<TrevixKit::RequestBody()> read, std::function<void(TrevixKit::RequestBody)> write,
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

private:
    void change(const std::function<void(TrevixKit::RequestBody&)>&);
    void pickFile();

    std::function<TrevixKit::RequestBody()> m_read;
    std::function<void(TrevixKit::RequestBody)> m_write;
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
