#pragma once
// The gRPC sections of the connection editor: the service definition, the message editor,
// the unary response pane and the gRPC settings rows. Each observes its connection tab and
// redraws from it; the buttons call the application model's gRPC operations.
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <TrevixKit/model/Connection.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class CodeTextView;
class OnThisMacMark;
class SegmentedOrMenu;

// Where the definition comes from (server reflection or the connection's .proto files), its
// state, its services, and the .proto files with import and removal.
class GRPCDefinitionView : public QWidget {
    Q_OBJECT
public:
    GRPCDefinitionView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent = nullptr);

    SegmentedOrMenu* sourcePicker() const { return m_source; }
    // The segment shown: the user's pick, else whether the connection lists files.
    bool usesProtoFiles() const;
    void refresh();

protected:
    void changeEvent(QEvent*) override;

private:
    QWidget* makeReflectionBox(ConnectionTab&);
    QWidget* makeFileBox(ConnectionTab&);
    QWidget* makeServiceList(ConnectionTab&, QWidget* parent);
    QLabel* makeProblemLine(ConnectionTab&, QWidget* parent);
    void load();
    void importFiles(bool folder);

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    std::optional<bool> m_showsProtoFiles;
    SegmentedOrMenu* m_source;
    QVBoxLayout* m_column;
    QWidget* m_box = nullptr;
    QLabel* m_caption;
};

// The method picker, the call kind, the request message and, for client streams, End Stream
// and Send. Follows the "narrow" property its host sets.
class GRPCMessageEditor : public QWidget {
    Q_OBJECT
public:
    GRPCMessageEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent = nullptr);

    QComboBox* methodPicker() const { return m_picker; }
    QPushButton* loadButton() const { return m_load; }
    QLabel* callKindBadge() const { return m_badge; }
    QAbstractButton* exampleButton() const { return m_example; }
    CodeTextView* messageText() const { return m_text; }
    QAbstractButton* beautifyButton() const { return m_beautify; }
    QPushButton* endStreamButton() const { return m_endStream; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* problemLabel() const { return m_problem; }
    void refresh();

protected:
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange(bool narrow);
    void layHeader();
    void refold();
    int oneRowHeaderWidth() const;
    void choose(int index);

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    QVBoxLayout* m_header;
    QWidget* m_methodRow;
    QLabel* m_methodTitle;
    QComboBox* m_picker;
    QWidget* m_loadRow;
    QLabel* m_selection;
    QPushButton* m_load;
    QLabel* m_badge;
    QAbstractButton* m_example;
    CodeTextView* m_text;
    QLabel* m_problem;
    QLabel* m_hint;
    QAbstractButton* m_beautify;
    QPushButton* m_endStream;
    QPushButton* m_send;
    std::vector<std::string> m_tags;
    std::vector<std::string> m_shownItems;
    std::optional<bool> m_narrow;
    bool m_folded = false;   // wide, but the header's words need two rows at this width
    std::optional<TrevixKit::ConnectionMessage> m_lastMessage;
    bool m_filling = false;
};

// The outcome of a unary call: progress, failure, or status, time and size over the message,
// metadata, trailers or tests; a note before the first call.
class GRPCResponseView : public QWidget {
    Q_OBJECT
public:
    GRPCResponseView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QWidget* makeResult(ConnectionTab&);
    QWidget* makePart(ConnectionTab&);

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QLabel* m_info = nullptr;
};

// Deadline, server name, client certificate and largest message of a gRPC connection.
class GRPCSettingsRows : public QWidget {
    Q_OBJECT
public:
    GRPCSettingsRows(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent = nullptr);

    QComboBox* certificatePicker() const { return m_certificate; }
    QLabel* certificateProblem() const { return m_importProblem; }
    // Reads the keyring's identities (on a worker) and the stored choice, as when the rows appear.
    void readIdentities();
    void refresh();
    // Imports a certificate file (a .p12 with its password) and chooses it; the importer's
    // sentence shows under the pop-up when it fails.
    void addIdentity(const std::string& path, const std::string& password);
    // Fires when an identity list read or an import ends (tests wait for it).
    std::function<void()> onIdentitiesRead;

protected:
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QWidget* numberRow(const std::string& key, const QString& unit);
    void addRow(const QString& title, const QString& help, QWidget* control);
    void chooseCertificate(int index);
    void askForCertificateFile();

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    QComboBox* m_certificate;
    QLabel* m_importProblem;
    QLineEdit* m_serverName;
    std::vector<std::pair<std::string, std::string>> m_identities;
    std::vector<std::function<void()>> m_refreshers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_filling = false;
};

} // namespace KelvorTrevix::ui
