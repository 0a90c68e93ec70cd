#pragma once
// A choice among a few options shown as exclusive segment buttons, or as a pop-up menu where
// room is short; and the message format picker built on it.
#include <TrevixKit/model/Connection.h>

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QStackedLayout;
class QToolButton;

namespace KelvorTrevix::ui {

class SegmentedOrMenu : public QWidget {
public:
    SegmentedOrMenu(QStringList titles, QString accessibleName, QWidget* parent = nullptr);

    void setSegmented(bool);
    bool isSegmented() const { return m_segmented; }
    void setCurrentIndex(int);
    int currentIndex() const { return m_index; }
    // A user's choice (either form), never a programmatic one.
    std::function<void(int)> onChosen;

    QComboBox* menu() const { return m_menu; }
    QToolButton* segment(int index) const;

private:
    void choose(int index);

    QStackedLayout* m_stack;
    QWidget* m_segments;
    QButtonGroup* m_group;
    QComboBox* m_menu;
    bool m_segmented = true;
    int m_index = 0;
};

// "Text", "JSON", "XML", "Binary".
class FormatPicker : public SegmentedOrMenu {
public:
    explicit FormatPicker(QWidget* parent = nullptr);
    void setFormat(TrevixKit::ConnectionMessage::Format);
    TrevixKit::ConnectionMessage::Format format() const;
    std::function<void(TrevixKit::ConnectionMessage::Format)> onFormat;
};

} // namespace KelvorTrevix::ui
