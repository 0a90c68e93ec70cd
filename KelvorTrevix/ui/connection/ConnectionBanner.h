#pragma once
// The log's notice of a reconnect under way or of why the connection ended, and the view of
// a handshake response's headers and body (in the banner and in an opened log row). Every
// text from the server is shown as plain text.
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>

#include <QTextEdit>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace KelvorTrevix::ui {

class SymbolView;

// A read-only, selectable monospaced text that wraps anywhere and is as tall as its lines, up
// to `maxLines` (taller text scrolls), over the card background.
class LogTextBox : public QTextEdit {
public:
    LogTextBox(const QString& text, int maxLines, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int m_maxLines;
};

// The headers (name and value, in their order, duplicates kept) and the body (JSON indented)
// of a handshake response; never its status.
class HandshakeResponseView : public QWidget {
public:
    explicit HandshakeResponseView(const TrevixKit::HandshakeResponse& response, QWidget* parent = nullptr);
    QLabel* headerName(int row) const;
    QLabel* headerValue(int row) const;
    int headerCount() const { return static_cast<int>(m_names.size()); }
    LogTextBox* body() const { return m_body; }   // none without a body

private:
    std::vector<QLabel*> m_names;
    std::vector<QLabel*> m_values;
    LogTextBox* m_body = nullptr;
};

// The coloured notice between the log's header and its list; objectName "connection.banner".
class ConnectionBanner : public QWidget {
public:
    explicit ConnectionBanner(const LogBanner& banner, QWidget* parent = nullptr);
    const LogBanner& banner() const { return m_banner; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }           // none without a detail
    HandshakeResponseView* responseView() const { return m_response; }   // none without a response
    QScrollArea* responseScroll() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LogBanner m_banner;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    HandshakeResponseView* m_response = nullptr;
    QScrollArea* m_scroll = nullptr;
};

} // namespace KelvorTrevix::ui
