#pragma once
// Text from outside reaches tooltips and labels everywhere; Qt shows either as rich text
// whenever it "might be" markup, so a server's or a file's text could restyle the window or
// load a local image. Once installed, the window shows every tooltip and every label as
// plain text, unless the widget is marked as ours and rich: a view can't forget.
#include <QString>

#include <string_view>

class QApplication;
class QWidget;

namespace KelvorTrevix::ui {

// Installs the application-wide filter that makes tooltips and labels plain. Once, at start.
void installPlainText(QApplication&);

// A tooltip of our own markup (escape any outside text in it): shown as rich text.
void setRichToolTip(QWidget*, const QString& html);
// A label that set Qt::RichText or Qt::MarkdownText itself keeps it; this marks a label whose
// automatic format is ours to keep.
void keepAutomaticTextFormat(QWidget*);

// Outside text for a widget: its exact characters with the invisible and bidi ones shown as
// marks (the model's visibleText), for URLs, headers, cookies, file and branch names.
QString exactText(std::string_view outside);
// Outside text kept as written but isolated (the model's isolated), for names beside our words.
QString isolatedText(std::string_view outside);
QString isolatedText(const QString& outside);
// A name from outside shown in a list, a tab or a title, or beside our words: its invisible
// and bidi characters as marks, and isolated (the model's shownName).
QString nameText(std::string_view outside);
// A menu item's text from outside, followed by our words: exact and isolated, and "&" shown,
// not a mnemonic.
QString menuText(std::string_view outside);

// The text as a tooltip. Every tooltip is plain already; this stays for the callers that
// wrapped outside text before the window did it for them.
QString plainToolTip(const QString& text);

} // namespace KelvorTrevix::ui
