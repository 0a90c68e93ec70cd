/*
 * Exercises the model behind an editor tab: the id a Tab reports, when a RequestTab counts as
 * dirty, how it turns into an Item and back, and what its observable fields announce. One helper
 * builds a tab that was never saved, the other an item with its optional fields filled, so that a
 * field lost on the way shows up. Dirtiness is a comparison of content with a baseline, which
 * starts as the blank request or the loaded item and is moved by markSaved and load. The tabs are
 * edited through set and modify, which differ in when they notify.
 */
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/request/RequestTab.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace KelvorTrevix;
using TrevixKit::Event;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::Request;
using TrevixKit::RequestBody;

namespace {

// The default name matters to the Notifications test, which sets the same string again and expects
// it to count as equal. The empty behavior and event list are part of the clean state that
// NewTabDirtiness compares with.
std::shared_ptr<RequestTab> blankTab(std::string name = "Untitled Request")
{
    return std::make_shared<RequestTab>(std::move(name), RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                        std::vector<Event> {});
}

// No id is set here, so tests compare with the id of the item they got, not with a fixed string.
Item savedItem()
{
    Request request("POST", "https://example.test/orders", {KeyValue("Accept", "application/json")});
    request.body.mode = RequestBody::Mode::raw;
    request.body.raw = "{}";
    Item item("Create order", request);
    // Description, variables, responses and seq are filled because the tab does not edit them
    // here: ItemUpdatingAndNewItem checks that updating an item keeps them.
    item.description = "Makes an order";
    item.variables = {KeyValue("limit", "5")};
    item.responses = {KelvorJSON::JSONValue::parse(R"({"name": "saved"})")};
    item.seq = 3000;
    item.events = {Event(Event::Listen::test(), "pm.test('ok', () => {})")};
    return item;
}

} // namespace

TEST(Tab, Ids)
{
    auto requestTab = blankTab();
    // regex_match needs the whole id to fit, so a lower-case hex digit or anything after the last
    // group fails.
    const std::regex upperUUID("request-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(Tab::request(requestTab).id(), upperUUID)) << Tab::request(requestTab).id();

    struct Row {
        Tab tab;
        std::string id;
    };
    const Row rows[] = {
        {Tab::environment("env-1"), "environment-env-1"},
        {Tab::collection("Coll"), "collection-Coll"},   // no change of case
        {Tab::folder("c-1", "f-1"), "folder-f-1"},
        {Tab::folder("c-2", "f-1"), "folder-f-1"},      // the collection takes no part
        {Tab::changes("M:a b.json"), "changes-M:a b.json"},
        {Tab::commit("abc123"), "commit-abc123"},
        {Tab::history("item-9"), "history-item-9"},
        {Tab::mock("m-1"), "mock-m-1"},
        {Tab::conflicts(), "conflicts"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.tab.id(), row.id);

    // Two new tabs with equal content differ; a copy of a Tab shares its model.
    auto other = blankTab();
    // Both tabs hold the same blank content, so the id cannot be derived from the content.
    EXPECT_NE(Tab::request(requestTab).id(), Tab::request(other).id());
    const Tab tab = Tab::request(requestTab);
    const Tab copy = tab;
    EXPECT_EQ(copy.requestTab(), requestTab);
    // The upcast to ItemTab makes both sides pointers to the same base type, so the comparison is
    // about one shared object seen through its base.
    EXPECT_EQ(copy.itemTab().get(), static_cast<ItemTab*>(requestTab.get()));
}

// The id is read before the save and again through a fresh Tab around the same model. It has to
// belong to the model: an id built from the item or collection would change here, and whatever is
// keyed by it would lose the open tab.
TEST(Tab, IdSurvivesSavingAndMoving)
{
    auto tab = blankTab();
    const std::string id = Tab::request(tab).id();
    // The save is played by hand: make the item, point the tab at its collection and id, take over
    // the name, then mark it saved. The second collectionID stands for a later move.
    const Item made = tab->newItem("Saved");
    tab->collectionID().set("c-1");
    tab->itemID().set(made.id);
    tab->name().set("Saved");
    tab->markSaved();
    tab->collectionID().set("c-2");
    EXPECT_EQ(Tab::request(tab).id(), id);
}

// Dirty means different from the blank start, not touched: POST followed by GET ends clean. The
// name is left out while a tab was never saved, whereas SavedTabDirtiness shows it counting for a
// saved one.
TEST(RequestTab, NewTabDirtiness)
{
    struct Row {
        std::string what;
        std::function<void(RequestTab&)> edit;
        bool dirty;
    };
    const Row rows[] = {
        {"nothing", [](RequestTab&) {}, false},
        {"a new name", [](RequestTab& t) { t.name().set("Orders"); }, false},
        {"a switched-off header with no key",
         [](RequestTab& t) {
             // The row is off and has neither key nor value, yet it makes the tab dirty: the
             // header list is compared as it stands, not by what would be sent.
             t.request.modify([](Request& r) {
                 KeyValue row("", "");
                 row.isEnabled = false;
                 r.headers.push_back(row);
             });
         },
         true},
        {"that header added and deleted",
         [](RequestTab& t) {
             t.request.modify([](Request& r) { r.headers.emplace_back("", ""); });
             t.request.modify([](Request& r) { r.headers.clear(); });
         },
         false},
        {"raw language xml with body mode none",
         [](RequestTab& t) { t.request.modify([](Request& r) { r.body.language = RequestBody::Language::xml; }); }, true},
        {"POST and back to GET",
         [](RequestTab& t) {
             t.request.modify([](Request& r) { r.method = "POST"; });
             t.request.modify([](Request& r) { r.method = "GET"; });
         },
         false},
        {"method get", [](RequestTab& t) { t.request.modify([](Request& r) { r.method = "get"; }); }, true},
        {"redirects set",
         [](RequestTab& t) { t.behavior.modify([](auto& b) { b.setFollowRedirects(false); }); }, true},
        {"redirects set and back to the application setting",
         [](RequestTab& t) {
             // An explicit false differs from having no value. Setting nullopt takes the override
             // away, which makes the behavior equal to the default one again.
             t.behavior.modify([](auto& b) { b.setFollowRedirects(false); });
             t.behavior.modify([](auto& b) { b.setFollowRedirects(std::nullopt); });
         },
         false},
        {"a disabled script", [](RequestTab& t) {
             // The script is empty and disabled, but the list grows from no events to one, and
             // that is enough.
             Event event(Event::Listen::prerequest(), "");
             event.isDisabled = true;
             t.events.set({event});
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new tab for each row keeps one row's edit out of the next.
        auto tab = blankTab();
        row.edit(*tab);
        EXPECT_EQ(tab->isDirty(), row.dirty);
    }
}

TEST(RequestTab, SavedTabDirtiness)
{
    const Item item = savedItem();
    RequestTab tab(item, "c-1");
    EXPECT_FALSE(tab.isDirty());
    EXPECT_EQ(tab.collectionID().get(), "c-1");
    EXPECT_EQ(tab.itemID().get(), item.id);
    EXPECT_EQ(tab.section.get(), RequestSection::body);   // a raw body opens on the body

    // Rows deleted and added again with new ids but the same content: clean.
    tab.request.modify([](Request& r) {
        auto rows = r.headers;
        r.headers.clear();
        for (const auto& row : rows) {
            // The constructor takes just key and value, so isEnabled is carried over by hand; a
            // row that was off would otherwise come back on and count as a change.
            KeyValue again(row.key, row.value);
            again.isEnabled = row.isEnabled;
            r.headers.push_back(again);
        }
    });
    EXPECT_FALSE(tab.isDirty());
    tab.name().set("Renamed");
    EXPECT_TRUE(tab.isDirty());
    tab.name().set(item.name);
    EXPECT_FALSE(tab.isDirty());
}

// markSaved moves only the baseline and leaves the tab's content alone; load replaces both.
TEST(RequestTab, LoadAndMarkSavedAs)
{
    const Item item = savedItem();
    RequestTab tab(item, "c-1");
    tab.request.modify([](Request& r) { r.method = "PUT"; });
    ASSERT_TRUE(tab.isDirty());

    // Keeping edits against the disk's version: clean only when the content is the same.
    Item sameAsTab = tab.item(item);
    // This item carries the tab's PUT, so baseline and content agree. With the original item the
    // baseline is POST again while the tab still holds PUT, hence dirty.
    tab.markSaved(sameAsTab);
    EXPECT_FALSE(tab.isDirty());
    tab.markSaved(item);
    EXPECT_TRUE(tab.isDirty());
    EXPECT_EQ(tab.request->method, "PUT");

    // Loading discards the edits.
    tab.section.set(RequestSection::scripts);
    tab.load(item);
    EXPECT_FALSE(tab.isDirty());
    EXPECT_EQ(tab.request->method, "POST");
    EXPECT_EQ(tab.section.get(), RequestSection::scripts);   // the view's state stays
    EXPECT_EQ(tab.itemID().get(), item.id);

    // An item without a request loads the blank request.
    Item folderLike = item;
    // Without a request the tab falls back to the blank one, and the baseline follows, so the tab
    // is clean although the item has no request to compare with.
    folderLike.request.reset();
    tab.load(folderLike);
    EXPECT_EQ(tab.request.get(), RequestTab::blankRequest());
    EXPECT_FALSE(tab.isDirty());

    RequestTab blankItemTab(folderLike, "c-1");
    EXPECT_EQ(blankItemTab.section.get(), RequestSection::params);
}

// item() lays the tab's name and request over the item passed in and keeps that item's id and
// other fields. newItem() starts from the tab alone: request and events go along, while the id is
// new and description, responses and seq stay empty.
TEST(RequestTab, ItemUpdatingAndNewItem)
{
    const Item item = savedItem();
    RequestTab tab(item, "c-1");
    tab.name().set("Renamed");
    tab.request.modify([](Request& r) { r.method = "PATCH"; });

    const Item updated = tab.item(item);
    EXPECT_EQ(updated.id, item.id);
    EXPECT_EQ(updated.name, "Renamed");
    EXPECT_EQ(updated.request->method, "PATCH");
    EXPECT_EQ(updated.description, item.description);
    EXPECT_EQ(updated.variables, item.variables);
    EXPECT_EQ(updated.responses, item.responses);
    EXPECT_EQ(updated.seq, item.seq);

    const Item made = tab.newItem("Copy of it");
    EXPECT_NE(made.id, item.id);
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(made.id.size(), 36u);
    EXPECT_EQ(made.name, "Copy of it");
    EXPECT_EQ(made.request, tab.request.get());
    EXPECT_EQ(made.events, tab.events.get());
    EXPECT_FALSE(made.description);
    EXPECT_TRUE(made.responses.empty());
    EXPECT_FALSE(made.seq);
}

TEST(RequestTab, Notifications)
{
    auto tab = blankTab();
    int state = 0, name = 0, request = 0, tests = 0;
    tab->state.changed.connect([&] { ++state; });
    tab->name().changed.connect([&] { ++name; });
    tab->request.changed.connect([&] { ++request; });
    tab->tests.changed.connect([&] { ++tests; });

    tab->name().set("Untitled Request");   // equal: nobody told
    tab->request.set(RequestTab::blankRequest());
    tab->tests.set({});
    tab->state.set(ResponseState::empty());   // no equality: always told
    tab->state.set(ResponseState::empty());
    tab->request.modify([](Request&) {});     // in place: always told
    EXPECT_EQ(name, 0);
    EXPECT_EQ(tests, 0);
    // Two sets of the state give 2. The request gets one set with an equal value and one modify,
    // and only the modify counts, giving 1.
    EXPECT_EQ(state, 2);
    EXPECT_EQ(request, 1);
}

// With no send under way there is nothing to stop, but the response already shown must still go.
TEST(RequestTab, CancelSendWithoutATaskClearsTheResponse)
{
    auto tab = blankTab();
    tab->state.set(ResponseState::received(TrevixKit::HTTPResponse {}));
    tab->cancelSend();
    EXPECT_TRUE(tab->state->isEmpty());
    EXPECT_FALSE(tab->task.get());
}

TEST(RequestTab, AReceivedResponseIsSharedNotCopied)
{
    // A body of tens of megabytes goes from the send to the tab and to the body view, which
    // hands it to a worker: one response throughout, alive as long as any of them holds it.
    TrevixKit::HTTPResponse received;
    received.body.assign(1 << 20, std::uint8_t('x'));
    // The address is taken before the move, because a move hands the buffer over: finding the same
    // address afterwards proves that no byte was copied.
    const auto* bytes = received.body.data();
    ResponseState state = ResponseState::received(std::move(received));
    ASSERT_TRUE(state.response());
    EXPECT_EQ(state.response()->body.data(), bytes) << "the body was copied into the state";
    EXPECT_EQ(state.sharedResponse().get(), state.response());
    const ResponseState copy = state;
    EXPECT_EQ(copy.response(), state.response());
    // Emptying the state gives up its own share only. The response lives on through the other
    // holders, here this pointer and the copied state.
    auto kept = state.sharedResponse();
    state = ResponseState::empty();
    EXPECT_FALSE(state.sharedResponse());
    ASSERT_EQ(kept->body.size(), std::size_t(1) << 20);
    EXPECT_EQ(kept->body.data(), bytes);
    for (const ResponseState& other : {ResponseState::failed("no"), ResponseState::sending(), ResponseState::skipped()})
        EXPECT_FALSE(other.sharedResponse());
}

// Each listed section must survive the trip to its raw value and back. Unknown names give none
// instead of a default, and the title is a separate text: auth is shown as Authorization.
TEST(RequestTab, Sections)
{
    for (auto section : allRequestSections)
        EXPECT_EQ(requestSection(rawValue(section)), section);
    for (auto section : allResponseSections)
        EXPECT_EQ(responseSection(rawValue(section)), section);
    EXPECT_FALSE(requestSection("Params"));
    EXPECT_FALSE(responseSection(""));
    EXPECT_EQ(title(RequestSection::auth), "Authorization");
}
