// The AI link's answers keep the space's secret values between calls: whatever writes a value
// they come from, the very next answer hides the new one.
#include "../support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;

namespace {

// "Sécret-clé-2026" composed (NFC) and decomposed (NFD): equal as texts, other bytes.
const std::string composed = "S\xC3\xA9" "cret-cl\xC3\xA9" "-2026";
// A hex escape takes in all hex digits that follow, so the literal is split before the c of cret,
// which would otherwise belong to it. This form has 19 bytes, the composed one 17.
const std::string decomposed = "Se\xCC\x81" "cret-cle\xCC\x81" "-2026";
const std::string fresh = "brand-new-value-77";

// Changes the first row with this key in place, or adds one at the end. The type counts only for
// an added row; an existing row keeps its own.
void setRow(std::vector<KeyValue>& rows, const std::string& key, const std::string& value, const std::string& type)
{
    for (auto& row : rows)
        if (row.key == key) {
            row.value = value;
            return;
        }
    rows.push_back(KeyValue(key, value, std::nullopt, true, type));
}

struct Source {
    const char* where;
    std::string name;   // as the answer shows the value
    // Writes through the model, as a change in the running application would, so the test also
    // covers whatever tells the answers that their values are out of date.
    std::function<void(AppModel&, const std::string&)> write;
};

std::string getRequest(AppModel& model)
{
    // The call goes straight to the model, without socket or executor, so nothing can run between
    // a write and the answer after it.
    const auto answer = model.answerLinkCallAtOnce(MCPLink::Call {"get_request", R"({"request":"get"})", "Claude"});
    EXPECT_TRUE(answer && !answer->isError);
    return answer ? answer->text : std::string();
}

} // namespace

TEST(AppModelAISecrets, AChangedSecretIsHiddenInTheVeryNextAnswer)
{
    const Source sources[] = {
        {"the active environment", "{{token}}",
         [](AppModel& model, const std::string& value) {
             model.changeEnvironment("env-1", [&](VariableEnvironment& environment) { setRow(environment.values, "token", value, "secret"); });
         }},
        {"another environment", "{{prodToken}}",
         [](AppModel& model, const std::string& value) {
             model.changeEnvironment("env-2", [&](VariableEnvironment& environment) { setRow(environment.values, "prodToken", value, "secret"); });
         }},
        {"the globals", "{{globalSecret}}",
         [](AppModel& model, const std::string& value) {
             model.changeEnvironment(model.globals->id, [&](VariableEnvironment& globals) { setRow(globals.values, "globalSecret", value, "secret"); });
         }},
        {"the collection's variables", "{{collectionSecret}}",
         [](AppModel& model, const std::string& value) {
             model.changeCollection("c-shop", [&](Collection& collection) { setRow(collection.variables, "collectionSecret", value, "secret"); });
         }},
        {"this computer's value of a shared variable", "{{apiToken}}",
         [](AppModel& model, const std::string& value) {
             // This variable is saved in the environment as an ordinary one with a placeholder.
             // The value set only on this computer must be hidden all the same.
             model.localValues.modify([&](TrevixKit::LocalValues& local) { local.setValues({{"apiToken", value}}, "env-1"); });
         }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.where);
        // Each source gets a fresh model, so that a secret written for one row cannot hide the
        // text in the next.
        ModelHarness harness;
        auto get = requestItem("get", "Echo", "https://example.test/echo");
        get.request->body.mode = TrevixKit::RequestBody::Mode::raw;
        // The body holds both later values as plain text from the start and is not edited again.
        // What changes between the answers can only come from the secret that was written.
        get.request->body.raw = "note: " + decomposed + " then " + fresh;
        harness.seed(Collection("Shop", {get}, "c-shop"));
        harness.seedEnvironment(VariableEnvironment("Staging", {KeyValue("apiToken", "placeholder")}, "env-1", "environment"));
        harness.seedEnvironment(VariableEnvironment("Production", {}, "env-2", "environment"));
        AppModel& model = harness.start();
        model.setActiveEnvironmentID("env-1");

        source.write(model, composed);
        // The mask matches bytes: the decomposed form is still another value here.
        const std::string before = getRequest(model);
        EXPECT_NE(before.find(decomposed), std::string::npos) << before;
        EXPECT_NE(before.find(fresh), std::string::npos) << before;

        source.write(model, decomposed);   // re-entered: equal as a text, so == sees no change
        const std::string reentered = getRequest(model);
        EXPECT_EQ(reentered.find(decomposed), std::string::npos) << reentered;
        EXPECT_NE(reentered.find(source.name), std::string::npos) << reentered;

        source.write(model, fresh);
        const std::string changed = getRequest(model);
        EXPECT_EQ(changed.find(fresh), std::string::npos) << changed;
        // The word before the name ties it to the second place in the body: "then
        // brand-new-value-77" has become "then {{token}}" in the first row.
        EXPECT_NE(changed.find("then " + source.name), std::string::npos) << changed;
    }
}
