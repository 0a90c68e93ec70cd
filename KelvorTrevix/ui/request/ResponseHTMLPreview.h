#pragma once
// The web preview of a text body: the document alone, rendered with scripts, plugins and file
// access off in a profile that keeps nothing. Nothing leaves the machine: every request but the
// document's own is refused, and no navigation (links, forms, refreshes, new windows) happens.
// The engine is a plugin loaded with the first preview, so a start that shows none never
// loads it.
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

namespace KelvorTrevix::ui {

class ResponsePreviewEngineView;

class ResponseHTMLPreview : public QWidget {
    Q_OBJECT
public:
    // Whether the engine can run here; it loads the engine's plugin the first time. Without it
    // the preview shows the text.
    static bool isAvailable();
    // The address the document is served from (a scheme of ours, no host).
    static QUrl documentURL();

    // `html` is UTF-8; it is served whole, so a body of any shown size loads. Made only where
    // isAvailable() holds.
    explicit ResponseHTMLPreview(std::string html, QWidget* parent = nullptr);
    ~ResponseHTMLPreview() override;

    // The widget the engine draws into; null when the engine isn't there.
    QWidget* webView() const;
    // The address the engine shows now.
    QUrl shownURL() const;
    // The page's text as the engine lays it out, later on this thread.
    void toPlainText(std::function<void(const QString&)> result) const;
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loaded(bool ok);
    // A navigation the preview did not follow (a link, a form, a refresh; a new window has no
    // address).
    void navigationRefused(const QUrl& url);
    // A request the preview did not let through (an image, a style sheet, a frame…).
    void requestRefused(const QUrl& url);

private:
    ResponsePreviewEngineView* m_engineView = nullptr;
    bool m_loaded = false;
};

} // namespace KelvorTrevix::ui
