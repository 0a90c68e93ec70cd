#pragma once
#include <QPlainTextEdit>

#include <optional>
#include <utility>

namespace KelvorTrevix::ui {

// A plain text editor over a text shown with marks. A move within it is dropped as two edits,
// the cut and then the drop, each mapped onto the exact text and together one undo step: as one
// edit it would span the characters between the two places, which would come back as the
// letters of their marks.
class MarkedTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // While the user puts a text in (a key's text, an input method's, a paste by key, menu or
    // middle click, a drop), the part of the text shown it replaces, in UTF-16 positions: the
    // selection, or the caret, as the insertion began. None between insertions. The text shown
    // alone can't tell it: a mark's letters put over the mark leave it as it was.
    std::optional<std::pair<int, int>> insertion() const { return m_insertion; }

protected:
    // Whether the text shown holds marks; a text without them drops as Qt does.
    virtual bool showsMarks() const { return true; }
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    // Every pasted, middle-clicked or dropped text comes here; insertMimeData puts it in.
    void insertFromMimeData(const QMimeData* source) final;
    virtual void insertMimeData(const QMimeData* source) { QPlainTextEdit::insertFromMimeData(source); }

private:
    // Marks the insertion under way for its time; an insertion within it is the same one.
    class Inserting {
    public:
        explicit Inserting(MarkedTextEdit* editor);
        ~Inserting();
        Inserting(const Inserting&) = delete;
        Inserting& operator=(const Inserting&) = delete;

    private:
        MarkedTextEdit* m_editor;
        bool m_outermost;
    };

    std::optional<std::pair<int, int>> m_insertion;
};

}   // namespace KelvorTrevix::ui
