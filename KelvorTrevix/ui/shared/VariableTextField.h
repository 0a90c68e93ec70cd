#pragma once
#include <KelvorTrevix/model/request/VariableCard.h>
#include <KelvorTrevix/model/shared/MarkedDocument.h>
#include <KelvorTrevix/ui/shared/MarkedTextEdit.h>
#include <KelvorTrevix/ui/shared/VariableCard.h>
#include <TrevixKit/execution/VariableContext.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class ReferenceHighlighter;

// The one-line field for values that may hold {{name}} references (the URL bar, connection
// addresses): references take the accent colour when their name is defined and red when not;
// resting the pointer 350 ms on one opens its card below it. Return runs onSubmit and inserts
// nothing; pasted line breaks become spaces; a pasted cURL command goes to onPasteCurl.
// Draws no frame or background: the box around it is its host's.
class VariableTextField : public MarkedTextEdit {
public:
    static constexpr int hoverDelayMs = static_cast<int>(VariableReferences::hoverDelay.count());

    explicit VariableTextField(QWidget* parent = nullptr);
    ~VariableTextField() override;

    // A text from the model; the caret stays where it was (clamped) and the owner is not told.
    // It shows with its invisible and bidi characters as marks (visibleText); text(), a copy,
    // a drag, an undo and a redo give the exact characters, those the user didn't touch kept
    // as they were.
    void setText(const std::string&);
    std::string text() const;
    void setVariables(TrevixKit::VariableContext, std::optional<std::string> environmentName);
    // The variables of a collection as a send would see them, with the active environment's
    // name, kept up to date while the field lives.
    void followVariables(AppModel&, std::function<std::optional<std::string>()> collectionID);
    void setIdentifier(const QString&);

    std::function<void(const std::string&)> onTextChanged;   // every keystroke
    std::function<void()> onSubmit;
    std::function<void(const std::string&)> onPasteCurl;     // none: cURL commands are pasted as text

    // The card on show, if any (a Qt::ToolTip window).
    VariableCard* shownCard() const { return m_card; }
    const TrevixKit::VariableContext& variables() const { return m_variables; }
    // The UTF-16 index of the character under an x position, none past the text's end.
    std::optional<int> characterIndexAt(int x) const;
    // Where the pointer is, as a mouse move would tell it (tests and the event handler).
    void hoverAt(int x);
    void hideCard();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void insertMimeData(const QMimeData*) override;
    bool canInsertFromMimeData(const QMimeData*) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void textEdited();
    void updateHelp();
    void showCard(const std::string& name, int start, int length);
    int lineHeight() const;

    TrevixKit::VariableContext m_variables;
    std::optional<std::string> m_environmentName;
    ReferenceHighlighter* m_highlighter;
    bool m_applying = false;
    QString m_shownText;
    // The selection (or the caret) while the field shows m_shownText, in UTF-16: the part the
    // next edit replaces, which the marks need (a mark's letters typed over the mark look the
    // same as the mark left alone).
    std::pair<int, int> m_restingSelection {0, 0};
    // The exact text, and those of the undo history's steps.
    MarkedDocument m_marks;
    bool m_stepAdded = false;   // the edit made a new undo step: not an undo or redo
    int m_markedStep = 0;       // the undo history's place when the marks were last followed
    QTimer m_hoverTimer;
    std::optional<std::pair<int, int>> m_pendingRange;
    std::string m_pendingName;
    std::optional<std::pair<int, int>> m_shownRange;
    QPointer<VariableCard> m_card;
};

} // namespace KelvorTrevix::ui
