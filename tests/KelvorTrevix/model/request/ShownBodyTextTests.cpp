// Large bodies made fit for a text view: the one-pass JSON layout against the formatter, the
// breaking of long lines, and what the Body section shows of large bodies.
#include <KelvorTrevix/model/request/ResponseBodyKind.h>
#include <KelvorTrevix/model/request/ShownBodyText.h>
#include <json/JSONFormatter.h>
#include <platform/Text.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace KelvorTrevix;
using KelvorJSON::JSONFormatter;

namespace {

// An empty type leaves the header out altogether, which is how the untyped case is made.
TrevixKit::HTTPResponse bodyResponse(const std::string& type, const std::string& body)
{
    TrevixKit::HTTPResponse bodyResponse;
    bodyResponse.statusCode = 200;
    if (!type.empty())
        bodyResponse.headers = {{"Content-Type", type}};
    bodyResponse.body.assign(body.begin(), body.end());
    bodyResponse.bodyBytes = std::int64_t(body.size());
    bodyResponse.url = "http://127.0.0.1/users";
    return bodyResponse;
}

// Applied to both sides of a comparison, since the input may hold line breaks of its own; equality
// then means that nothing but line breaks differs.
std::string withoutBreaks(std::string text)
{
    std::erase(text, '\n');
    return text;
}

// Lengths are in bytes, without the line break. For "ab\ncde" the lines measure 2 and 3, so the
// result is 3.
std::size_t longestLine(std::string_view text)
{
    std::size_t longest = 0;
    std::size_t start = 0;
    // The test is <= so that the last line counts even when it is empty. After it, start is size +
    // 1 and the loop ends.
    while (start <= text.size()) {
        // When no further line break is found, find returns npos, the largest value, and min turns
        // it into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// Compact JSON records of about `size` bytes.
std::string compactRecords(std::size_t size)
{
    std::string text = "[";
    // The size is tested before a record is added, so the result is never shorter than asked and
    // overshoots by at most one record and the bracket. The text holds no line break, which later
    // comparisons with the bare body depend on.
    for (int index = 0; text.size() < size; ++index) {
        if (index)
            text += ',';
        text += R"({"id":)" + std::to_string(index) + R"(,"name":"user \"é\" )" + std::to_string(index)
              + R"(","tags":["a",{}],"n":null,"e":[],"x":-1.5e3})";
    }
    return text + "]";
}

} // namespace

TEST(ShownBodyText, ReindentedJSONIsLaidOutAsTheFormatterLaysItOut)
{
    const std::string valid[] = {
        R"({"a":1})",
        R"([1,true,false,null,-0.5e+10,"s"])",
        " \n\t{ \"a\" : [ ] , \"b\" : { } , \"c\" : [ { } , [ [ ] ] ] }\r\n",
        R"({"quote\"d":"back\\","u":"\u00e9\ud83d\ude80","e":"\"\\\/\b\f\n\r\t"})",
        "{\"k\u00e9\":\"\U0001F680 e\u0301\"}",
        "\u00a0\u3000[1]\u2028",   // Unicode white space around, as the formatter trims it
        "[]",
        "{}",
        compactRecords(5000),
    };
    for (const auto& text : valid) {
        SCOPED_TRACE(text.substr(0, 80));
        // The formatter serves as the reference, so the text must first be one that it accepts;
        // the result is dereferenced right after.
        const auto formatted = JSONFormatter::format(text, 2);
        ASSERT_TRUE(formatted);
        EXPECT_EQ(ShownBodyText::reindentedJSON(text, 2), formatted->text);
        EXPECT_EQ(ShownBodyText::reindentedJSON(text, 4), JSONFormatter::format(text, 4)->text);
    }
    // The brackets balance, so the depth of 600 is the only reason to refuse this text.
    std::string deep(600, '[');
    deep += std::string(600, ']');
    // Both sides must refuse the same inputs. Among them are bare values outside an array or
    // object, a lone surrogate escape, a number too large for a double and a byte order mark.
    const std::string invalid[] = {
        "", "12", R"("text")", "[1,]", R"({"a":})", R"({"a" 1})", "[1] x", "[tru]", "[01]", "[1.]", "[\"a\nb\"]",
        R"(["\ud800"])", R"(["\x"])", "[1e999]", "\xEF\xBB\xBF[1]", "{'a':1}", deep, "[1",
    };
    for (const auto& text : invalid) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_FALSE(JSONFormatter::format(text, 2));
        EXPECT_FALSE(ShownBodyText::reindentedJSON(text, 2));
    }
}

// With the last argument true, the end of the text may fall anywhere, even inside a string, number
// or escape: the unfinished piece is kept as it is and open brackets stay open. An error before
// the end still gives none, such as the } that meets an open [ in the last row.
TEST(ShownBodyText, ABodyCutShortIsLaidOutAsFarAsItGoes)
{
    struct Row {
        std::string text;
        std::optional<std::string> laidOut;
    };
    const Row rows[] = {
        {R"({"a":[1,2)", "{\n  \"a\": [\n    1,\n    2"},
        {R"({"a":"unfinish)", "{\n  \"a\": \"unfinish"},
        {R"([tr)", "[\n  tr"},
        {R"([-)", "[\n  -"},
        {R"([{"a")", "[\n  {\n    \"a\""},
        {R"(["\u00)", "[\n  \"\\u00"},
        {R"([1,,)", std::nullopt},   // wrong before the cut
        {R"([1}2)", std::nullopt},
    };
    for (const auto& [text, laidOut] : rows) {
        SCOPED_TRACE(text);
        // The same text without the flag is refused in each row, so a complete body is never
        // passed off as laid out when it is broken.
        EXPECT_EQ(ShownBodyText::reindentedJSON(text, 2, true), laidOut);
        EXPECT_FALSE(ShownBodyText::reindentedJSON(text, 2, false));
    }
}

TEST(ShownBodyText, LongLinesAreBrokenIntoBoundedLinesOfTheSameText)
{
    constexpr std::size_t limit = 64;
    struct Row {
        std::string text;
        const char* why;
    };
    const Row rows[] = {
        {std::string(limit, 'a') + "\n" + std::string(10, 'b'), "no line too long"},
        {std::string(1000, 'x'), "no place to break: at the limit"},
        {"start\n" + std::string(500, 'y') + "\nend\n", "only the long line"},
        {compactRecords(3000), "after commas"},
        {[] {
             // Each pair takes 2 + 4 = 6 bytes. Ten pairs and one more é make 62, so a cut at
             // exactly 64 would land inside the next four-byte character.
             std::string text;
             while (text.size() < 1000)
                 text += "\u00e9\U0001F680";
             return text;
         }(),
         "characters are never split"},
    };
    for (const auto& [text, why] : rows) {
        SCOPED_TRACE(why);
        std::string shown = text;
        // The null pointer means there are no token ranges to move along with the breaks.
        ShownBodyText::breakLongLines(shown, nullptr, limit);
        EXPECT_LE(longestLine(shown), limit);
        EXPECT_EQ(withoutBreaks(shown), withoutBreaks(text));
        // Reads as an implication: if the input was valid UTF-8, the broken text must be too.
        EXPECT_TRUE(KelvorPlatform::isValidUTF8(shown) || !KelvorPlatform::isValidUTF8(text));
        if (longestLine(text) <= limit)
            EXPECT_EQ(shown, text);
    }
    // The comma is byte 61 and three more bytes would fit in 64, yet the break goes right after
    // the comma, making the line break byte 62.
    std::string commas = std::string(60, 'a') + ",bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    ShownBodyText::breakLongLines(commas, nullptr, limit);
    EXPECT_EQ(commas.substr(0, 62), std::string(60, 'a') + ",\n");
}

TEST(ShownBodyText, TokenRangesFollowTheBreaks)
{
    using Token = JSONFormatter::Token;
    // UTF-16 ranges: "é" is one unit (two bytes), "🚀" two (four bytes). With lines of 8 bytes
    // the breaks fall before "g" and before "k".
    std::string text = "\u00e9abcdefghij\U0001F680klmnop";
    // Ranges count units of the text before breaking. The first break comes after é and a to f, 2
    // + 6 = 8 bytes; the second after g to j and the rocket, 4 + 4 = 8.
    std::vector<JSONFormatter::TokenRange> tokens = {
        {{0, 2}, Token::string},    // é a: before the first break
        {{6, 4}, Token::number},    // f g | h i: takes a break in
        {{13, 2}, Token::literal},  // after the rocket
    };
    ShownBodyText::breakLongLines(text, &tokens, 8);
    const std::u16string shown = KelvorPlatform::toUTF16(text);
    const auto piece = [&](const JSONFormatter::TokenRange& token) { return shown.substr(token.range.location, token.range.length); };
    EXPECT_EQ(piece(tokens[0]), u"\u00e9a");
    EXPECT_EQ(withoutBreaks(KelvorPlatform::fromUTF16(piece(tokens[1]))), "fghi");
    // Four units plus the break that fell between f and g.
    EXPECT_EQ(piece(tokens[1]).size(), 5u);
    // A break directly before a token stays outside it: two breaks move this one from unit 13 to
    // 15, and its length remains 2.
    EXPECT_EQ(KelvorPlatform::fromUTF16(piece(tokens[2])), withoutBreaks(KelvorPlatform::fromUTF16(piece(tokens[2]))));
    EXPECT_EQ(withoutBreaks(KelvorPlatform::fromUTF16(piece(tokens[2]))), "kl");
}

TEST(ShownBodyText, LargeJSONShowsFormattedAndLongLinesBroken)
{
    using Kind = ResponseBodyKind::Content::Kind;
    // Past formattingLimit the body still gets the formatter's layout, but its language is plain.
    const std::string body = compactRecords(ResponseBodyKind::formattingLimit + 1000);
    const auto typed = bodyResponse("application/json", body);
    const auto pretty = ResponseBodyKind::content(typed, BodyMode::pretty, false);
    EXPECT_EQ(pretty.kind, Kind::code);
    EXPECT_EQ(pretty.text, JSONFormatter::format(body, 2)->text);
    EXPECT_EQ(pretty.language, CodeLanguage::plain);
    EXPECT_FALSE(pretty.truncationNote);

    const auto raw = ResponseBodyKind::content(typed, BodyMode::raw, false);
    EXPECT_LE(longestLine(raw.text), ShownBodyText::lineLimit);
    // The body has no line breaks of its own, so removing the added ones must give it back
    // exactly.
    EXPECT_EQ(withoutBreaks(raw.text), body);
    // The preview gets the text whole.
    EXPECT_EQ(ResponseBodyKind::content(typed, BodyMode::preview, false).text, body);

    // Untyped, it is text, shown as received (in bounded lines) in both modes.
    const auto untyped = ResponseBodyKind::content(bodyResponse("", body), BodyMode::pretty, false);
    // The content looks like JSON, but without a Content-Type it is not laid out even in pretty
    // mode.
    EXPECT_EQ(withoutBreaks(untyped.text), body);

    // A body past the shown part: the part shown is laid out, with the note.
    const std::string huge = compactRecords(ResponseBodyKind::shownLimit + 100'000);
    const auto cut = ResponseBodyKind::content(bodyResponse("application/json", huge), BodyMode::pretty, false);
    // Only the opening is compared: the shown part may stop inside a record, and the formatter
    // refuses unfinished JSON, so it cannot supply the whole expected text.
    EXPECT_TRUE(cut.text.starts_with("[\n  {\n    \"id\": 0,\n"));
    EXPECT_TRUE(cut.truncationNote);
    EXPECT_LE(longestLine(cut.text), ShownBodyText::lineLimit);
}
