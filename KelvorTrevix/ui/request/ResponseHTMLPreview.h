#pragma once
// The web preview of a text body: the document alone, rendered with scripts, plugins and file
// access off in a profile that keeps nothing. Nothing leaves the machine: every request but the
// document's own is refused, and no navigation (links, forms, refreshes, new windows) happens.
#include <QUrl>
#include <QWidget>

#include <string>

class QWebEngineView;
class QWebEnginePage;
class QWebEngineProfile;

namespace KelvorTrevix::ui {

class ResponseHTMLPreview : public QWidget {
    Q_OBJECT
public:
    // Whether this build has the web engine; without it the preview shows the text.
    static bool isAvailable();
    // The address the document is served from (a scheme of ours, no host).
    static QUrl documentURL();

    // `html` is UTF-8; it is served whole, so a body of any shown size loads.
    explicit ResponseHTMLPreview(std::string html, QWidget* parent = nullptr);
    ~ResponseHTMLPreview() override;

    QWebEngineView* webView() const { return m_view; }
    QWebEnginePage* page() const;
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loaded(bool ok);
    // A navigation the preview did not follow (a link, a form, a refresh; a new window has no
    // address).
    void navigationRefused(const QUrl& url);
    // A request the preview did not let through (an image, a style sheet, a frame…).
    void requestRefused(const QUrl& url);

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    bool m_loaded = false;
};

} // namespace KelvorTrevix::ui
