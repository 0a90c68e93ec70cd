#pragma once
#include <QPlainTextEdit>

namespace KelvorTrevix::ui {

// A plain text editor over a text shown with marks. A move within it is dropped as two edits,
// the cut and then the drop, each mapped onto the exact text and together one undo step: as one
// edit it would span the characters between the two places, which would come back as the
// letters of their marks.
class MarkedTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Whether the text shown holds marks; a text without them drops as Qt does.
    virtual bool showsMarks() const { return true; }
    void dropEvent(QDropEvent* event) override;
};

}   // namespace KelvorTrevix::ui
