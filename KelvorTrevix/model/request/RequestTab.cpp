/*
 * Holds one request tab's editable content beside a saved snapshot, and derives the unsaved state
 * by comparing the two. Loading an item fills the fields and then resets the snapshot; saving
 * builds an item from the fields and moves the snapshot forward through markSaved(). A send's task
 * and response state are kept apart from this comparison, so sending a request does not make the
 * tab dirty. The section names convert to and from text through the same rawValue() switches.
 */
#include <KelvorTrevix/model/request/RequestTab.h>

#include <platform/Translate.h>

using TrevixKit::Event;
using TrevixKit::Item;
using TrevixKit::ProtocolProfileBehavior;
using TrevixKit::Request;
using TrevixKit::RequestBody;

namespace KelvorTrevix {

std::string_view rawValue(RequestSection section)
{
    switch (section) {
    case RequestSection::params:
        return "params";
    case RequestSection::auth:
        return "auth";
    case RequestSection::headers:
        return "headers";
    case RequestSection::body:
        return "body";
    case RequestSection::scripts:
        return "scripts";
    case RequestSection::settings:
        return "settings";
    }
    return {};
}

std::string_view rawValue(ResponseSection section)
{
    switch (section) {
    case ResponseSection::body:
        return "body";
    case ResponseSection::cookies:
        return "cookies";
    case ResponseSection::headers:
        return "headers";
    case ResponseSection::tests:
        return "tests";
    }
    return {};
}

// Searches by rawValue(), so a name is spelled in one place for both directions. The match is
// exact: "body" is found, "Body" gives none. A new section must also be in allRequestSections to
// be found.
std::optional<RequestSection> requestSection(std::string_view text)
{
    for (auto section : allRequestSections) {
        if (rawValue(section) == text)
            return section;
    }
    return std::nullopt;
}

std::optional<ResponseSection> responseSection(std::string_view text)
{
    for (auto section : allResponseSections) {
        if (rawValue(section) == text)
            return section;
    }
    return std::nullopt;
}

std::string title(RequestSection section)
{
    switch (section) {
    case RequestSection::params:
        return KelvorPlatform::tr("Params");
    case RequestSection::auth:
        return KelvorPlatform::tr("Authorization");
    case RequestSection::headers:
        return KelvorPlatform::tr("Headers");
    case RequestSection::body:
        return KelvorPlatform::tr("Body");
    case RequestSection::scripts:
        return KelvorPlatform::tr("Scripts");
    case RequestSection::settings:
        return KelvorPlatform::tr("Settings");
    }
    return {};
}

// The pointer is borrowed: it lasts only while this state or another owner holds the response.
// Code that outlives the state needs sharedResponse().
const TrevixKit::HTTPResponse* ResponseState::response() const
{
    const auto* received = std::get_if<Received>(&value);
    return received ? received->response.get() : nullptr;
}

std::shared_ptr<const TrevixKit::HTTPResponse> ResponseState::sharedResponse() const
{
    const auto* received = std::get_if<Received>(&value);
    return received ? received->response : nullptr;
}

const std::string* ResponseState::failure() const
{
    const auto* failed = std::get_if<Failed>(&value);
    return failed ? &failed->message : nullptr;
}

// Within the initialisers, request, behavior and events mean the parameters, which are copied
// because the snapshot needs them again. The name has been moved into the base by then, so the
// snapshot reads it back from m_name.
RequestTab::RequestTab(std::string name, Request request, ProtocolProfileBehavior behavior, std::vector<Event> events)
    : ItemTabFields(std::move(name))
    , request(request)
    , behavior(behavior)
    , events(events)
    , section(request.body.mode != RequestBody::Mode::none ? RequestSection::body : RequestSection::params)
    , saved(Snapshot {m_name.get(), request, behavior, events})
{
}

RequestTab::RequestTab(const Item& item, std::string collectionID)
    : RequestTab(item.name, item.request.value_or(blankRequest()), item.behavior, item.events)
{
    // The ids are set after the main constructor has taken its snapshot from the same item, so the
    // tab starts clean once isDirty() begins comparing with it.
    m_collectionID.set(std::move(collectionID));
    m_itemID.set(item.id);
}

RequestTab::Snapshot RequestTab::snapshot() const
{
    return Snapshot {m_name.get(), request.get(), behavior.get(), events.get()};
}

RequestTab::Snapshot RequestTab::snapshot(const Item& item)
{
    return Snapshot {item.name, item.request.value_or(blankRequest()), item.behavior, item.events};
}

// Cancels before dropping the task reference, as the reference is the means to cancel. The state
// is emptied even when no send is running, so this also clears a finished response.
void RequestTab::cancelSend()
{
    if (task.get()) {
        task->value().cancel();
        task.set(std::nullopt);
    }
    state.set(ResponseState::empty());
}

bool RequestTab::isDirty() const
{
    // A linked tab is dirty after a rename alone; an unlinked one is not, and it ignores the
    // snapshot altogether.
    if (m_itemID.get()) {
        const Snapshot& base = saved.get();
        return m_name.get() != base.name || !(request.get() == base.request) || !(behavior.get() == base.behavior)
            || events.get() != base.events;
    }
    // An unsaved tab is compared with a fresh one; its name plays no part.
    return !(request.get() == blankRequest()) || !(behavior.get() == ProtocolProfileBehavior()) || !events->empty();
}

void RequestTab::markSaved()
{
    saved.set(snapshot());
}

void RequestTab::load(const Item& item)
{
    // Taken as a separate copy first, with the blank request standing in when the item has none,
    // as in the constructor.
    Snapshot loaded = snapshot(item);
    m_name.set(loaded.name);
    request.set(loaded.request);
    behavior.set(loaded.behavior);
    events.set(loaded.events);
    // Must come last, since it snapshots the live fields; earlier, it would record the old content
    // as saved.
    markSaved();
}

// The baseline is the item given, not the live fields, so edits that differ from what was stored
// still count as unsaved.
void RequestTab::markSaved(const Item& as)
{
    saved.set(snapshot(as));
}

Item RequestTab::item(const Item& updating) const
{
    // Starting from the existing item keeps what the tab does not edit, such as its id.
    Item result = updating;
    result.name = m_name.get();
    result.request = request.get();
    result.behavior = behavior.get();
    result.events = events.get();
    return result;
}

Item RequestTab::newItem(const std::string& named) const
{
    Item result(named, request.get());
    result.behavior = behavior.get();
    result.events = events.get();
    return result;
}

// Unlike cancelSend(), this keeps the task reference and sets no state, so it triggers no
// notification from those fields.
void RequestTab::closing()
{
    // Only the send stops; the state stays for nobody to see.
    if (task.get())
        task->value().cancel();
}

} // namespace KelvorTrevix
