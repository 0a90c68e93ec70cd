#pragma once
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/RequestBody.h>

#include <array>

namespace KelvorTrevix {

// The colouring rules a code text view applies.
enum class CodeLanguage { plain, json, javascript, xml, html };
inline constexpr std::array allCodeLanguages {CodeLanguage::plain, CodeLanguage::json, CodeLanguage::javascript,
                                              CodeLanguage::xml, CodeLanguage::html};

// The colouring of a raw body's language.
constexpr CodeLanguage codeLanguage(TrevixKit::RequestBody::Language language)
{
    switch (language) {
    case TrevixKit::RequestBody::Language::text: return CodeLanguage::plain;
    case TrevixKit::RequestBody::Language::javascript: return CodeLanguage::javascript;
    case TrevixKit::RequestBody::Language::json: return CodeLanguage::json;
    case TrevixKit::RequestBody::Language::html: return CodeLanguage::html;
    case TrevixKit::RequestBody::Language::xml: return CodeLanguage::xml;
    }
    return CodeLanguage::plain;
}

// The colouring of a live connection's composed message (binary is shown as text).
constexpr CodeLanguage codeLanguage(TrevixKit::ConnectionMessage::Format format)
{
    switch (format) {
    case TrevixKit::ConnectionMessage::Format::json: return CodeLanguage::json;
    case TrevixKit::ConnectionMessage::Format::xml: return CodeLanguage::xml;
    case TrevixKit::ConnectionMessage::Format::text:
    case TrevixKit::ConnectionMessage::Format::binary: break;
    }
    return CodeLanguage::plain;
}

} // namespace KelvorTrevix
