/*
 * Checks the code text that AppModel writes for a request, first from unsaved tabs and then from
 * items stored in a collection. The fixture seeds a collection and an environment, starts the
 * model and makes that environment active, so the placeholders in the requests have values to
 * resolve to. The tests then read the returned RequestCode as a whole: its text, whether that text
 * is an error sentence, and whether it shows a secret. Both routes to the same item must give
 * equal results.
 */
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/execution/RequestError.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::CodeGenerator;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::Request;
using TrevixKit::VariableEnvironment;

namespace {

TrevixKit::Auth bearer(std::string token)
{
    TrevixKit::Auth auth("bearer");
    auth.parameters["bearer"] = {TrevixKit::Auth::Attribute("token", KelvorJSON::JSONValue(std::move(token)), "string")};
    return auth;
}

std::shared_ptr<RequestTab> unsavedTab(Request request)
{
    return std::make_shared<RequestTab>("Untitled Request", std::move(request), TrevixKit::ProtocolProfileBehavior(),
                                        std::vector<TrevixKit::Event> {});
}

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// A space with an active environment holding a secret, and a folder whose requests inherit
// a bearer token from it.
class AppModelRequestCode : public ::testing::Test {
protected:
    // Both seeds go in before start(), and the environment is made active afterwards on the
    // running model. Without an active environment {{token}}, {{host}} and {{apiKey}} would have
    // no value here.
    void SetUp() override
    {
        Item listed = requestItem("list", "List", "https://api.example.test/orders?key={{apiKey}}");
        Item folder = folderItem("admin", "Admin", {listed});
        // Only the folder is given auth in this fixture, so a bearer header in the code for "list"
        // proves that the value was inherited.
        folder.auth = bearer("{{token}}");
        Item noRequest = folderItem("empty", "Empty", {});
        harness.seed(Collection("Shop", {folder, noRequest}, "c-shop"));
        // The last argument marks this variable as a secret. "token" and "host" have no such mark,
        // so a secret reported for the token comes from the Authorization header it lands in.
        KeyValue apiKey("apiKey", "k-3f9a2c", std::nullopt, true, "secret");
        harness.seedEnvironment(
            VariableEnvironment("Local", {KeyValue("token", "tok-8812"), apiKey, KeyValue("host", "api.example.test")}, "env-1",
                                "environment"));
        harness.start().setActiveEnvironmentID("env-1");
    }

    ModelHarness harness;
};

} // namespace

TEST_F(AppModelRequestCode, OpenTabs)
{
    AppModel& model = harness.model();
    Request withBearer("GET", "https://{{host}}/me", {KeyValue("Authorization", "Bearer {{token}}")});
    Request quoted("GET", "https://{{host}}/me", {KeyValue("Authorization", "Bearer it's-{{token}}")});
    Request plain("GET", "https://{{host}}/status");
    Request secretQuery("GET", "https://{{host}}/search?q={{apiKey}}");
    Request empty("GET", "");
    // A carriage return and line feed inside the value would start a second header line, so the
    // expected result is an error about X-Note and no command at all.
    Request badHeader("GET", "https://{{host}}/", {KeyValue("X-Note", "a\r\nInjected: yes")});

    struct Row {
        const char* name;
        Request request;
        std::vector<std::string> parts;   // in the text
        bool isError;
        bool holdsSecret;
    };
    const Row rows[] = {
        {"bearer header", withBearer, {"https://api.example.test/me", "Authorization: Bearer tok-8812"}, false, true},
        // The shell quoting of the snippet writes the token in another form; it is still found.
        {"bearer header with a quote", quoted, {"Bearer it'\\''s-tok-8812"}, false, true},
        {"nothing secret", plain, {"https://api.example.test/status"}, false, false},
        // A secret variable of the environment is hidden wherever it lands.
        {"secret variable in the query", secretQuery, {"q=k-3f9a2c"}, false, true},
        {"empty URL", empty, {"Enter a URL to send the request."}, true, false},
        {"header breaking its line", badHeader, {TrevixKit::RequestError::invalidHeaderValue("X-Note").description()}, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh tab with no collection behind it, so nothing but the request
        // itself and the active environment shapes the text.
        const RequestCode code = model.requestCode(*unsavedTab(row.request), CodeGenerator::curl);
        for (const auto& part : row.parts)
            EXPECT_TRUE(contains(code.text, part)) << code.text;
        EXPECT_EQ(code.isError, row.isError);
        EXPECT_EQ(code.holdsSecret, row.holdsSecret);
    }
    // An error is the whole text: nothing of a command around it.
    EXPECT_EQ(model.requestCode(*unsavedTab(empty), CodeGenerator::http),
              (RequestCode {"Enter a URL to send the request.", true, false}));
}

TEST_F(AppModelRequestCode, StoredItemsInheritTheirAuth)
{
    AppModel& model = harness.model();
    const auto code = model.requestCode("c-shop", "list", CodeGenerator::http);
    // The lookup by ids returns an optional, so the test has to stop here on an empty result
    // before the lines below dereference it.
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->isError);
    EXPECT_TRUE(contains(code->text, "Authorization: Bearer tok-8812")) << code->text;   // from the folder
    EXPECT_TRUE(contains(code->text, "key=k-3f9a2c")) << code->text;
    EXPECT_TRUE(code->holdsSecret);

    // The open tab of the same item gives the same text.
    model.openItem("list", "c-shop");
    const auto tab = model.selectedTab()->requestTab();
    ASSERT_TRUE(tab);
    // The comparison covers the flags as well as the text, so a tab that lost the inherited auth
    // or the secret mark would fail here.
    EXPECT_EQ(model.requestCode(*tab, CodeGenerator::http), *code);

    // Nothing to write: no code and no error.
    EXPECT_FALSE(model.requestCode("c-shop", "empty", CodeGenerator::curl));     // a folder
    // An unknown item and, below, an unknown collection give an empty optional, unlike an empty
    // URL, which gives a RequestCode with isError set.
    EXPECT_FALSE(model.requestCode("c-shop", "missing", CodeGenerator::curl));
    EXPECT_FALSE(model.requestCode("c-gone", "list", CodeGenerator::curl));
}
