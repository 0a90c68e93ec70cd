#pragma once
// The MQTT panes of a connection editor: the topics pane (subscriptions with their QoS and
// received counts), the log's topic filter picker, the authorization and will panes, the
// kind's settings rows and the message editor. Each edits the tab's connection in place,
// one whole-value write per change, and keeps only presentation state.
#include <KelvorTrevix/model/connection/MQTTTexts.h>
#include <KelvorTrevix/ui/connection/ProtocolMessageEditor.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QComboBox>
#include <QWidget>

#include <memory>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace KelvorTrevix::ui {

class FormatPicker;
class KeyValueEditor;
class SecretAwareField;

// The topic rows as a table: switch, filter (with its problem), QoS, received count, remove.
class MQTTTopicsModel : public ProtocolListModel {
    Q_OBJECT

public:
    enum Column { toggle, filter, qos, received, removal, columnCount_ };
    static constexpr int problemRole = Qt::UserRole + 1;

    MQTTTopicsModel(ViewContext&, std::shared_ptr<ConnectionTab>, QObject* parent);

    int rowCount(const QModelIndex& = {}) const override;

    // Reads the rows again after a change of the connection or of the variables.
    void refresh() override;
    const std::vector<int>& counts() const { return m_counts.counts(); }

protected:
    bool rowEnabled(int row) const override { return m_topics[row].isEnabled; }
    int receivedCount(int row) const override;
    void countLog(const std::deque<TrevixKit::LogEntry>& entries) override { m_counts.follow(entries); }
    QVariant rowData(const QModelIndex&, int role) const override;
    bool setRowData(const QModelIndex&, const QVariant&, int role) override;

private:
    TrevixKit::VariableContext variables() const;

    ViewContext& m_context;
    std::vector<TrevixKit::MQTTTopic> m_topics;
    std::vector<std::optional<std::string>> m_problems;
    std::vector<std::string> m_filters;   // as resolved when last counted
    MQTTTopicCounts m_counts;
};

class MQTTTopicsView : public ProtocolListPane {
    Q_OBJECT

public:
    MQTTTopicsView(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    MQTTTopicsModel* topicsModel() const { return m_model; }
    void addTopic();

private:
    std::weak_ptr<ConnectionTab> m_tab;
    MQTTTopicsModel* m_model;
};

// Narrows the log to one of the connection's topic filters ("All topics": none).
class MQTTTopicFilterPicker : public QComboBox {
    Q_OBJECT
    // The log header narrows the picker through this property.
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)

public:
    MQTTTopicFilterPicker(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    void setCompact(bool);
    bool isCompact() const { return m_compact; }

private:
    void refresh();

    bool m_compact = false;

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    std::vector<std::string> m_options;
};

class MQTTAuthView : public QWidget {
    Q_OBJECT

public:
    MQTTAuthView(std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    SecretAwareField* usernameField() const { return m_username; }
    SecretAwareField* passwordField() const { return m_password; }
    QWidget* passwordWarning() const { return m_warning; }

private:
    void refresh();

    std::weak_ptr<ConnectionTab> m_tab;
    SecretAwareField* m_username;
    SecretAwareField* m_password;
    QWidget* m_warning;
};

class MQTTWillView : public QWidget {
    Q_OBJECT

public:
    MQTTWillView(std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    QLineEdit* topicField() const { return m_topic; }
    QLineEdit* textField() const { return m_text; }
    QLabel* problemLabel() const { return m_problem; }

private:
    void refresh();

    std::weak_ptr<ConnectionTab> m_tab;
    QLineEdit* m_topic;
    QLineEdit* m_text;
    QoSPicker* m_qos;
    QCheckBox* m_retain;
    QLabel* m_problem;
};

class MQTTSettingsRows : public QWidget {
    Q_OBJECT

public:
    MQTTSettingsRows(std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    // The titles of the rows shown, in order.
    QStringList rowTitles() const;

protected:
    void changeEvent(QEvent*) override;

private:
    void refresh();
    QWidget* secondsField(const std::string& key);

    std::weak_ptr<ConnectionTab> m_tab;
    std::vector<std::pair<QString, QWidget*>> m_rows;   // title and the row's widgets' holder
    std::vector<std::function<void()>> m_refreshers;
    QWidget* m_expiryTitle = nullptr;
    QWidget* m_expiryControl = nullptr;
};

class MQTTMessageEditor : public ProtocolMessageEditor {
    Q_OBJECT

public:
    MQTTMessageEditor(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    QLineEdit* topicField() const { return m_topic; }
    QoSPicker* qosPicker() const { return m_qos; }
    QCheckBox* retainBox() const { return m_retain; }
    FormatPicker* formatPicker() const { return m_format; }
    QComboBox* encodingPicker() const { return m_encoding; }
    QPushButton* propertiesSwitch() const { return m_propertiesSwitch; }
    QWidget* propertiesBlock() const { return m_properties; }
    QLineEdit* propertyField(const std::string& name) const;
    QLineEdit* expiryField() const { return m_expiry; }
    KeyValueEditor* userProperties() const { return m_user; }
    CodeTextView* payload() const { return m_text; }
    QLabel* sizeLabel() const { return m_caption; }
    QPushButton* publishButton() const { return m_send; }
    bool showsProperties() const { return m_showsProperties; }

protected:
    void narrowChanged() override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    void placeProperties();

    bool m_showsProperties = false;
    std::optional<TrevixKit::ConnectionMessage> m_sizedMessage;
    QScrollArea* m_upper;   // the topic and format rows, and the properties where narrow
    QVBoxLayout* m_rows;    // inside m_upper
    QHBoxLayout* m_body;    // the payload, and the properties where wide
    QLineEdit* m_topic;
    QoSPicker* m_qos;
    QCheckBox* m_retain;
    FormatPicker* m_format;
    QComboBox* m_encoding;
    QPushButton* m_propertiesSwitch;
    QWidget* m_properties;
    std::vector<std::pair<std::string, QLineEdit*>> m_propertyFields;
    QLineEdit* m_expiry;
    KeyValueEditor* m_user;
};

} // namespace KelvorTrevix::ui
