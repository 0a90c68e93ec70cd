// The shared editors' decisions as tables: the draft row, auth choices and texts, reference
// spans in UTF-16 units, the hover card's texts and the one-line paste.
#include <KelvorTrevix/model/SharedEditors.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using TrevixKit::Auth;
using TrevixKit::KeyValue;
using TrevixKit::VariableContext;

TEST(SharedEditorsRows, DraftRowAppendsOnlyWhenItHoldsSomething)
{
    std::vector<KeyValue> rows {KeyValue("a", "1")};
    KeyValue draft;
    EXPECT_FALSE(writeKeyValueRow(rows, draft));   // blank: nothing written
    EXPECT_EQ(rows.size(), 1u);
    KeyValue file = draft;
    file.type = "file";
    auto withFile = rows;
    EXPECT_TRUE(writeKeyValueRow(withFile, file));   // a file row counts though empty
    draft.key = "b";
    EXPECT_TRUE(writeKeyValueRow(rows, draft));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, draft.id);
    draft.key = "";
    EXPECT_FALSE(writeKeyValueRow(rows, draft));   // an emptied real row stays
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].key, "");
    rows.push_back(rows[0]);
    deleteKeyValueRows(rows, rows[0].id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, draft.id);
}

TEST(SharedEditorsAuth, ChoicesTitlesAndLines)
{
    EXPECT_EQ(authChoice(std::nullopt, true), AuthChoice {AuthChoice::Inherit {}});
    EXPECT_EQ(authChoice(std::nullopt, false), AuthChoice {Auth::Kind::noauth});
    EXPECT_EQ(authChoice(Auth("oauth2"), true), AuthChoice {AuthChoice::Other {"oauth2"}});

    Auth basic("basic");
    basic.setValue("ada", "username");
    const auto bearer = authChoosing(basic, {Auth::Kind::bearer});
    ASSERT_TRUE(bearer);
    EXPECT_EQ(bearer->type, "bearer");
    EXPECT_EQ(authChoosing(bearer, {Auth::Kind::basic})->value("username"), "ada");
    EXPECT_FALSE(authChoosing(basic, {AuthChoice::Inherit {}}));
    EXPECT_EQ(authChoosing(Auth("oauth2"), {AuthChoice::Other {"oauth2"}}), Auth("oauth2"));
    EXPECT_EQ(authChoosing(std::nullopt, {Auth::Kind::apikey}), Auth("apikey"));

    const std::vector<std::pair<std::string, std::string>> titles {
        {"noauth", "No Auth"}, {"basic", "Basic Auth"}, {"bearer", "Bearer Token"}, {"apikey", "API Key"}, {"oauth2", "oauth2"}};
    for (const auto& [type, title] : titles)
        EXPECT_EQ(authKindTitle(type), title);
    Auth inherited("bearer");
    EXPECT_EQ(inheritedAuthLine(inherited, std::string("Users")), "This request uses Bearer Token from “Users”.");
    EXPECT_EQ(inheritedAuthLine(Auth("oauth2"), std::string("Users")), "This request uses oauth2 from “Users”.");
    EXPECT_EQ(inheritedAuthLine(std::nullopt, std::nullopt), "No parent sets auth: the request is sent without it.");
}

TEST(SharedEditorsAuth, WrittenSecretWarningTable)
{
    struct Case {
        const char* type;
        const char* key;
        const char* value;
        bool warns;
    };
    const std::vector<Case> cases {
        {"basic", "password", "hunter2", true},
        {"basic", "password", "{{password}}", false},
        {"basic", "password", "", false},
        {"basic", "username", "ada", false},
        {"bearer", "token", "abc", true},
        {"bearer", "token", "Bearer {{token}}", false},
        {"apikey", "value", "k-123", true},
        {"apikey", "key", "X-Key", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.type) + " " + each.key + " " + each.value);
        Auth auth(each.type);
        auth.setValue(each.value, each.key);
        EXPECT_EQ(showsWrittenSecretWarning(auth, each.key), each.warns);
    }
    EXPECT_FALSE(showsWrittenSecretWarning(std::nullopt, "password"));
}

TEST(SharedEditorsReferences, SpansCountUtf16Units)
{
    VariableContext variables;
    variables.environment = {KeyValue("host", "h"), KeyValue("empty", "")};
    struct Case {
        std::string text;
        std::vector<ReferenceSpan> spans;
    };
    const std::vector<Case> cases {
        {"{{host}}/users", {{"host", 0, 8, true}}},
        {"é{{host}}", {{"host", 1, 8, true}}},
        {"e\u0301{{host}}", {{"host", 2, 8, true}}},
        {"🚀{{host}} {{nobody}}", {{"host", 2, 8, true}, {"nobody", 11, 10, false}}},
        {"{{ host }}", {{" host ", 0, 10, false}}},
        {"{{$guid}} {{empty}}", {{"$guid", 0, 9, true}, {"empty", 10, 9, true}}},
        {"{{}} {{host", {}},
        {"{{a{{host}}", {{"host", 3, 8, true}}},
        {"{{{host}}}", {{"host", 1, 8, true}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(referenceSpans(each.text, variables), each.spans);
    }
}

TEST(SharedEditorsCard, StateAndSourceTexts)
{
    VariableContext variables;
    variables.environment = {KeyValue("host", "env-host"), KeyValue("token", "s3cr3t", std::nullopt, true, "secret"),
                             KeyValue("blank", "")};
    variables.collection = {KeyValue("host", "collection-host"), KeyValue("only", "c")};
    variables.globals = {KeyValue("g", "1")};
    variables.local = {{"fromScript", "x"}};
    struct Case {
        const char* name;
        std::optional<std::string> environment;
        std::string state;
        std::optional<std::string> source;
    };
    const std::vector<Case> cases {
        {"host", "Staging", "env-host", "Environment “Staging”"},
        {"host", std::nullopt, "env-host", "Environment"},
        {"token", "Staging", "Secret value, hidden", "Environment “Staging”"},
        {"blank", "Staging", "Empty", "Environment “Staging”"},
        {"only", "Staging", "c", "Collection"},
        {"g", "Staging", "1", "Globals"},
        {"fromScript", "Staging", "x", "Set by a script"},
        {"$randomInt", "Staging", "Generated when the request is sent", "Dynamic"},
        {"nobody", "Staging", "Not defined", std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto card = VariableCard::make(each.name, variables, each.environment);
        EXPECT_EQ(card.stateText(), each.state);
        EXPECT_EQ(card.sourceText(), each.source);
    }
    EXPECT_EQ(secretMask(), "••••••••");
    const auto help = variableAccessibilityHelp("{{token}} {{nobody}}", variables, std::string("Staging"));
    ASSERT_TRUE(help);
    EXPECT_EQ(*help, "token: Secret value, hidden (Environment “Staging”)\nnobody: Not defined");
    EXPECT_EQ(help->find("s3cr3t"), std::string::npos);
    EXPECT_FALSE(variableAccessibilityHelp("plain", variables, std::nullopt));
}

TEST(SharedEditorsPaste, OneLineAndCurlCommands)
{
    const std::vector<std::pair<std::string, std::string>> lines {
        {"a\nb", "a b"}, {"a\r\nb", "a  b"}, {"a\rb\x0b" "c\x0c" "d", "a b c d"}, {"a\u0085b\u2028c\u2029d", "a b c d"}, {" é \n", " é  "}};
    for (const auto& [pasted, line] : lines)
        EXPECT_EQ(singleLinePaste(pasted), line) << pasted;
    const std::vector<std::pair<std::string, std::optional<std::string>>> curls {
        {"  CURL -X POST http://h -d x \n", "CURL -X POST http://h -d x"},
        {"\u2028curl http://h\u2029", "curl http://h"},
        {"curl\thttp://h", std::nullopt},
        {"$ curl http://h", std::nullopt},
        {"curl", std::nullopt},
        {"curly http://h", std::nullopt},
    };
    for (const auto& [pasted, command] : curls)
        EXPECT_EQ(pastedCurlCommand(pasted), command) << pasted;
}
