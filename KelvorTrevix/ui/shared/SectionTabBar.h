#pragma once
#include <KelvorTrevix/ui/shared/PaintedTexts.h>

#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix::ui {

// The underlined section bar of the editors: one plain button per section, the selected one
// in semibold with an accent bar under it. Sections are identified by their text form
// ("headers"), which also names each button: `identifier` + "." + section. The owner holds
// the selection: the bar shows what setSelection() gave and reports clicks through
// `selected`, having already marked the clicked section.
// Every section shown reads whole: a bar narrower than its sections shows those that fit, the
// selected one always, and folds the rest into a menu at its end.
class SectionTabBar : public QWidget {
    Q_OBJECT
public:
    struct Label {
        QString title;
        std::optional<QString> badge;   // a short text after the title ("3")
        bool marked = false;            // a small green dot after the title
    };
    using Labeller = std::function<Label(const std::string& section)>;

    SectionTabBar(std::string identifier, std::vector<std::string> items, Labeller label, QWidget* parent = nullptr);

    const std::vector<std::string>& items() const { return m_items; }
    const std::optional<std::string>& selection() const { return m_selection; }
    // A section that is no item shows every item unselected.
    void setSelection(std::optional<std::string> section);
    // Asks the label function again, e.g. after a badge count changed.
    void relabel();
    QAbstractButton* button(const std::string& section) const;
    // The button whose menu holds the sections the bar has no room for; hidden when all show.
    QToolButton* moreButton() const { return m_more; }

    // As wide as every section; at the least the widest and the button, so the selected one is whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selected(const QString& section);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    void choose(const std::string& section);
    // Shows the sections that fit the bar's width now.
    void fold();
    void showMoreMenu();

    QToolButton* m_more = nullptr;
    std::string m_identifier;
    std::vector<std::string> m_items;
    Labeller m_label;
    std::optional<std::string> m_selection;
    std::vector<QAbstractButton*> m_buttons;
};

// One section button: title, optional badge and mark in a row, with the bar along its bottom.
// It keeps the size of its whole title; laid out narrower all the same, the title ends in "…"
// with the whole title as its tooltip.
class SectionTab : public QAbstractButton, public PaintedTexts {
public:
    SectionTab(SectionTabBar::Label label, QWidget* parent);
    void setLabel(SectionTabBar::Label label);
    const SectionTabBar::Label& label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    std::vector<KelvorDesign::PlacedText> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QFont titleFont() const;
    // The width the badge and the mark take after the title.
    int trailingWidth() const;
    // The title as it fits the tab's width now.
    QString shownTitle() const;
    void updateToolTip();
    SectionTabBar::Label m_label;
};

} // namespace KelvorTrevix::ui
