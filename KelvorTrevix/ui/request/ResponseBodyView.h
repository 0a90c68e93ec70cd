#pragma once
// The Body section of a received response: a toolbar (mode, kind, wrapping, copy, save) over
// what the mode shows of the body. The mode and the wrapping live only as long as the view.
#include <KelvorTrevix/model/request/ResponseBodyKind.h>

#include <TrevixKit/execution/HTTPResponse.h>

#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace KelvorTrevix::ui {

struct ViewContext;
class CodeTextView;

class ResponseBodyView : public QWidget {
public:
    // The response is shared with the pane and with the worker that prepares large bodies.
    ResponseBodyView(std::shared_ptr<const TrevixKit::HTTPResponse> response, ViewContext& context, QWidget* parent = nullptr);
    ResponseBodyView(TrevixKit::HTTPResponse response, ViewContext& context, QWidget* parent = nullptr);

    // Bodies from this size on are classified, formatted and decoded off the GUI thread.
    static constexpr std::size_t backgroundSize = 256 * 1024;

    BodyMode mode() const { return m_mode; }
    void setMode(BodyMode);
    bool wraps() const { return m_wraps; }
    void setWraps(bool);

    // The body's text on the clipboard, whole.
    void copyBody();
    // Asks for a place and writes the body's bytes there, whole and atomically.
    void saveBody();

    QLabel* kindLabel() const { return m_kind; }
    QAbstractButton* modeButton(BodyMode) const;
    QWidget* content() const { return m_content; }
    CodeTextView* codeView() const;   // none when the content is no code view
    bool isPreparing() const { return m_preparing; }

    // What a mode shows, made by a pure function that a worker may run.
    struct Prepared;

private:
    void rebuild();
    void present(Prepared prepared);

    std::shared_ptr<const TrevixKit::HTTPResponse> m_shared;
    const TrevixKit::HTTPResponse& m_response;
    ViewContext& m_context;
    BodyMode m_mode = BodyMode::pretty;
    bool m_wraps = true;
    QLabel* m_kind;
    std::vector<QAbstractButton*> m_modeButtons;
    QAbstractButton* m_wrapButton;
    QVBoxLayout* m_card;
    QWidget* m_content = nullptr;
    CodeTextView* m_code = nullptr;
    unsigned m_generation = 0;
    bool m_preparing = false;
};

} // namespace KelvorTrevix::ui
