#pragma once
// The pieces the git pages share: a line diff, one changed field, an item's card of field
// changes and a page header. Every value shown is the user's or git's text, drawn as written.
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/LineMerge.h>

#include <QPlainTextEdit>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace KelvorTrevix::ui {

// The changed lines of a multi-line field: "+" lines on green, "−" lines on red, gaps dimmed;
// one selectable text as tall as its lines (a long body is one widget, not a row per line).
// A long diff is at most visibleLines tall and scrolls inside, so only the lines in sight are
// laid out.
class DiffLinesView : public QPlainTextEdit {
public:
    static constexpr int visibleLines = 40;

    explicit DiffLinesView(const std::vector<TrevixKit::DiffLine>& lines, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void tint();
    int m_width = -1;
    std::vector<TrevixKit::DiffLine> m_lines;
};

// One changed field: its label, then its changed lines or its old value struck out in red and
// its new value on green.
class FieldChangeRow : public QWidget {
public:
    explicit FieldChangeRow(const TrevixKit::FieldChange& change, QWidget* parent = nullptr);
};

// A card for one item: a header (letter, symbol, name, place) over its field changes.
class ItemChangesCard : public QWidget {
public:
    ItemChangesCard(std::optional<TrevixKit::GitChange::Kind> letter, const std::string& symbol, const QString& name,
                    const QString& place, QWidget* parent = nullptr);
    // None: still being worked out (a spinner shows).
    void setChanges(const std::optional<std::vector<TrevixKit::FieldChange>>& changes, bool failed = false);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_body;
};

// The title and sentence at the top of a git page.
QWidget* gitPageHeader(const QString& title, const QString& message);
// A one-pixel rule in the palette's separator colour (followed on a palette change), which
// stays visible on the dark palette where its mid tone would not.
QWidget* gitDivider();

} // namespace KelvorTrevix::ui
