#pragma once
#include <KelvorTrevix/model/request/CodeLanguage.h>
#include <KelvorTrevix/model/shared/TextEdit.h>
#include <json/JSONFormatter.h>
#include <platform/LargeAllocations.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QTextDocument;
class QTimer;
class QToolButton;

namespace KelvorTrevix {
class GapText;
class MarkedDocument;
}

namespace KelvorTrevix::ui {

class CodeHighlighter;
class CodeFindBar;

// The multi-line editor and viewer of code-like text (bodies, scripts, descriptions,
// payloads): one monospaced font, colours by the language's rules or by highlight ranges the
// caller computed, a placeholder while empty, and a find bar (Ctrl+F). The caller owns the
// text: setText() puts the model's text in, onTextChanged hands back every edit. An editable
// view shows invisible and bidi characters as marks (visibleText) and hands back, copies and
// cuts the exact characters (a text longer than colourLimit shows as written). In an editable
// view a line longer than longestShownLine shows broken into pieces, each a line of the
// document, as a line is laid out whole on every key: the breaks are only shown, never part of
// the text handed back, copied or cut, and an undo brings them back with the characters.
class CodeTextView : public QWidget {
public:
    using Tokens = std::vector<KelvorJSON::JSONFormatter::TokenRange>;
    // Colouring stops from this many UTF-16 units on: large bodies are shown plain.
    static constexpr int colourLimit = 399'999;
    // The longest piece of a line an editable view lays out (UTF-16 units); a line grown by
    // keys is broken again once it is twice as long.
    static constexpr int longestShownLine = 4096;

    explicit CodeTextView(QWidget* parent = nullptr);
    ~CodeTextView() override;

    // A text from the model. A different text replaces the shown one; in an editable view the
    // selection is put back when the new text is long enough. Never calls onTextChanged.
    void setText(const std::string& text);
    const std::string& text() const;   // the exact text, until the next edit or setText()
    std::size_t textSize() const;      // its length in bytes, without reading it in one piece
    // A text for a read-only view, with its UTF-16 form made beforehand (on a worker). One
    // longer than colourLimit, which is shown uncoloured, goes into the document some whole
    // lines per turn of the event loop, so the window never waits for all of it at once;
    // setText() takes that way too.
    void setLongText(std::string text, QString shown);
    // Whether part of a long text is still to go in.
    bool isFilling() const { return m_fed < m_filling.size(); }
    // Whether part of a long paste is still to go in (the editor takes no keys meanwhile).
    bool isPasting() const { return m_pasteSteps && m_pasteSteps->isActive(); }
    void setLanguage(CodeLanguage);
    CodeLanguage language() const { return m_language; }
    // Highlight ranges (UTF-16) that replace the language's rules; a change alone does not recolour.
    void setTokens(std::optional<Tokens>);
    void setEditable(bool);
    void setWraps(bool);
    void setPlaceholder(const QString&);
    void setIdentifier(const QString&);

    // Every edit of the user, with the whole text.
    std::function<void(const std::string&)> onTextChanged;
    // Instead, for an owner that takes lastEdit() when there is one: every edit of the user,
    // with the text left to read (text(), textSize()). Keys typed at one place then don't
    // move the rest of a long text in the view.
    std::function<void()> onEdited;
    // Inside onTextChanged or onEdited: the edit that made the text handed back from the one
    // handed back before it, or set. None when that isn't known (a text with marks, an edit the view took
    // the document's whole text for).
    const std::optional<TextEdit>& lastEdit() const { return m_lastEdit; }

    QPlainTextEdit* editor() const { return m_editor; }
    CodeFindBar* findBar() const { return m_findBar; }
    // Opens the find bar with the focus in its field (Ctrl+F).
    void showFind();
    // How many lines the highlighter has coloured so far: a key colours its own line and those
    // whose colours it changes, never the whole text.
    std::uint64_t colouredBlocks() const;
    // How many breaks are shown that are not in the text.
    std::size_t shownBreaks() const { return m_softBreaks.size(); }

protected:
    void changeEvent(QEvent*) override;

private:
    void recolour();
    void follow(int from, int removed, int added);
    void fillStep();
    void stopFilling();
    void keepCaretLineShaped();
    void followDocument();
    // Maps the user's edit of a text shown with marks back onto the exact text.
    void followMarks();
    // Gives the editor a fresh empty document and hands back the one it had, to be freed.
    QTextDocument* takeDocument();
    // Inserts a pasted or dropped text whose lines are too long to be shown whole at the
    // editor's caret, those lines broken; false for a text Qt may insert as it is.
    bool insertBroken(const QString& text);
    // A pasted or dropped text: a long one goes in some lines, or pieces of a line too long to
    // show whole, per turn of the event loop, all of it one undo step, and the owner hears of
    // it once it is all in; a short one at once.
    bool insertPasted(const QString& text);
    void pasteStep();
    // Ends a paste going in pieces where it has got to (the text was replaced).
    void endPaste();
    // Hands the user's edit on to the owner.
    void handOn();
    // Breaks the lines the last edit made too long.
    void breakLongLines();
    // The shown text's breaks and the exact text taken again from the document.
    void readBreaks();
    // The exact characters of a part of the document.
    std::string exactRange(int from, int to);

    QPlainTextEdit* m_editor;
    CodeHighlighter* m_highlighter;
    CodeFindBar* m_findBar;
    CodeLanguage m_language = CodeLanguage::plain;
    bool m_editable = true;
    bool m_applying = false;
    bool m_edited = false;   // the user's edit not yet handed to the owner
    // That edit, while it is a single one followed in place.
    std::optional<TextEdit> m_pendingEdit;
    std::optional<TextEdit> m_lastEdit;
    // The shown text in UTF-8, shared with the find bar's search and its cache; a shared one
    // is in one piece, and copied before an edit.
    std::shared_ptr<GapText> m_shown;
    qsizetype m_shownUnits = 0;   // its length in UTF-16
    // The exact text while the shown one has marks; none for a text shown as written.
    std::unique_ptr<MarkedDocument> m_marks;
    // The part of the shown text the user's single edit replaced (UTF-8 bytes), for the marks:
    // the texts alone can't tell a mark's letters typed over the mark from the mark left alone.
    std::optional<std::pair<std::size_t, std::size_t>> m_markedReplaced;
    // The exact text while the shown one has breaks of long lines, and where those breaks are
    // (document positions of their separators, in order).
    std::shared_ptr<GapText> m_joined;
    std::vector<int> m_softBreaks;
    bool m_mayBreak = false;        // the document has had shown breaks since its text was set
    bool m_insertingBroken = false; // the breaks going in now are shown ones
    // What a broken paste puts in the document, made from the pasted text itself, so that the
    // change it makes needn't be read back out of the document and converted again: where it
    // goes, its length there, its bytes with and without the shown breaks, and the breaks.
    struct BrokenInsert {
        int from = 0;
        int units = 0;
        std::string shown;
        std::string exact;
        std::vector<int> breaks;
    };
    std::optional<BrokenInsert> m_brokenInsert;
    bool m_newStep = false;         // the document made an undo step since the last change
    // The part of the document the last edit changed, for the lines it made too long.
    int m_changedFrom = 0;
    int m_changedTo = -1;
    // Blocks the user's edit gave the format of a broken line's piece: they start lines.
    std::vector<int> m_wrongPieces;
    bool m_controlTyped = false;   // an edit brought a control into a text shown as written
    bool m_stepAdded = false;      // the edit made a new undo step: not an undo or redo
    int m_markedStep = 0;          // the undo history's place when the marks were last followed
    // A long text going in: the whole of it and how much is in the document.
    QString m_filling;
    qsizetype m_fed = 0;
    // Held while it goes in, so that the document's buffers leave the heap while they are small.
    KelvorPlatform::HeapStretches m_heapStretches;
    static constexpr qsizetype minimumStepUnits = 4096;
    static constexpr qsizetype longestWholeLine = 64 * 1024;
    qsizetype m_stepUnits = 4 * minimumStepUnits;
    double m_unitCostNs = 0;   // what a unit took to go in, over the last steps
    QElapsedTimer m_announced;   // since the view last heard of the text's growth
    QElapsedTimer m_fillStarted;
    bool m_awaitingPaint = false;   // the view's first paint before the first step
    QTimer* m_steps = nullptr;
    // A long paste going in: the whole of it, how much is in, whether that ends inside a
    // string of a line shown broken, where the next step goes, the size of a step (its units,
    // each line weighing more) and what a unit of it took, and whether the highlighter's walk
    // of new lines is off meanwhile.
    QString m_pasting;
    qsizetype m_pasted = 0;
    bool m_pasteInString = false;
    // Where the last step's change ended, in UTF-16 units and in bytes of the shown text, until
    // the shown text changes otherwise: the next step's place is found from there, not walked
    // to from the start of a text that isn't ASCII.
    std::optional<std::pair<qsizetype, std::size_t>> m_pasteMark;
    QTextCursor m_pasteCursor;
    qsizetype m_pasteUnits = 0;
    double m_pasteUnitCostNs = 0;
    bool m_pasteUnwalked = false;
    QTimer* m_pasteSteps = nullptr;
    // A paste longer than this goes in pieces.
    static constexpr qsizetype pieceUnits = 256 * 1024;
    // The caret's line, then those beside it (a caret's repaint reaches into them), whose
    // layouts keep their glyphs; held as cursors, which follow edits.
    std::vector<QTextCursor> m_shapedLines;
};

// The find bar of a code text view: a field, the match count, previous, next and close.
// Searches ignore case and wrap around.
class CodeFindBar : public QWidget {
public:
    // `text` hands out the shown text in UTF-8 (the view's own copy, shared): a long text is
    // searched in it on a worker, never in a copy of the document.
    CodeFindBar(QPlainTextEdit* editor, std::function<std::shared_ptr<const std::string>()> text, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* countLabel() const { return m_count; }
    // Selects the next (or previous) match from the caret; false when there is none. In a text
    // longer than CodeTextView::colourLimit the search runs on a worker: false meanwhile, and
    // the match is selected and counted when it is done.
    bool findNext(bool backwards = false);
    // Whether a search on a worker is still to answer.
    bool isSearching() const { return m_searching; }
    void close();

protected:
    bool eventFilter(QObject*, QEvent*) override;

private:
    void updateCount();
    void showCount(int total, int current);
    void searchLater(const QString& needle, bool backwards);

    QPlainTextEdit* m_editor;
    std::function<std::shared_ptr<const std::string>()> m_text;
    QLineEdit* m_field;
    QLabel* m_count;
    unsigned m_generation = 0;
    bool m_searching = false;
    // The last searched text in its searchable UTF-16 form, kept while it is the shown one.
    // Held, so that the view copies it before an edit instead of changing it under the cache.
    std::shared_ptr<const std::string> m_searchedFrom;
    QString m_searchable;
};

} // namespace KelvorTrevix::ui
