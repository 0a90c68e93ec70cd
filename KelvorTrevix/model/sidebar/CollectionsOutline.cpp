#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <platform/Text.h>

#include <algorithm>
#include <utility>

using TrevixKit::BrokenFile;
using TrevixKit::Collection;
using TrevixKit::Item;

namespace KelvorTrevix {

namespace {

constexpr char fieldSeparator = '\x01';
constexpr char lineSeparator = '\x02';
constexpr char partSeparator = '\x03';

// The filter folded once per narrowing, not once per row.
struct Folded {
    std::string filter;
    bool matches(std::string_view text) const
    {
        if (filter.empty())
            return true;
        // An ASCII text folds to its lower case: compared letter by letter, with no folded copy
        // per row (typing into the filter checks every name and URL of the space).
        if (KelvorPlatform::isASCII(text)) {
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            const auto found = std::search(text.begin(), text.end(), filter.begin(), filter.end(),
                                           [&](char a, char b) { return lower(a) == b; });
            return found != text.end();
        }
        return KelvorPlatform::foldedKey(text).find(filter) != std::string::npos;
    }
};

std::optional<Item> narrowed(const Item& item, const Folded& filter);

std::vector<Item> narrowedItems(const std::vector<Item>& items, const Folded& filter)
{
    std::vector<Item> kept;
    for (const auto& item : items) {
        if (auto left = narrowed(item, filter))
            kept.push_back(std::move(*left));
    }
    return kept;
}

std::optional<Item> narrowed(const Item& item, const Folded& filter)
{
    if (item.children) {
        if (filter.matches(item.name))
            return item;
        auto children = narrowedItems(*item.children, filter);
        if (children.empty())
            return std::nullopt;
        Item kept = item.withoutChildren();
        kept.children = std::move(children);
        return kept;
    }
    if (filter.matches(item.name) || (item.request && filter.matches(item.request->url.raw))
        || (item.connection && filter.matches(item.connection->url.raw)))
        return item;
    return std::nullopt;
}

// One item's line of an outline signature, without its children.
void appendItemLine(const Item& item, const std::string& parentID, std::string& out)
{
    out += lineSeparator;
    out += item.id;
    out += fieldSeparator;
    out += parentID;
    out += fieldSeparator;
    out += item.name;
    out += fieldSeparator;
    if (item.request)
        out += item.request->method;
    out += fieldSeparator;
    if (item.connection)
        out += TrevixKit::Connection::rawValue(item.connection->kind());
    out += fieldSeparator;
    if (item.unavailable)
        out += item.unavailable->kind;
    out += fieldSeparator;
}

void appendItemSignatures(const std::vector<Item>& items, const std::string& parentID, std::string& out)
{
    for (const auto& item : items) {
        appendItemLine(item, parentID, out);
        if (item.children) {
            out += 'f';
            appendItemSignatures(*item.children, item.id, out);
        }
    }
}

void appendBrokenLines(const std::vector<BrokenFile>& broken, std::string& out)
{
    for (std::size_t index = 0; index < broken.size(); ++index) {
        const auto& file = broken[index];
        if (index)
            out += lineSeparator;
        out += file.path;
        out += fieldSeparator;
        out += file.name;
        out += fieldSeparator;
        out += file.parentID.value_or("");
        out += fieldSeparator;
        out += file.message();
    }
}

} // namespace

// The filtered tree as the outline needs it: pointers into the model's collections, so
// narrowing copies no item. A folder whose name matches keeps every row below it.
struct OutlineTree::Kept {
    const Item* item;
    std::vector<Kept> children;
};
struct OutlineTree::KeptCollection {
    const Collection* collection;
    std::vector<Kept> items;
};

namespace {

void keepAll(const std::vector<Item>& items, std::vector<OutlineTree::Kept>& into)
{
    into.reserve(items.size());
    for (const auto& item : items) {
        into.push_back({&item, {}});
        if (item.children)
            keepAll(*item.children, into.back().children);
    }
}

bool keepMatching(const Item& item, const Folded& filter, std::vector<OutlineTree::Kept>& into)
{
    if (item.children) {
        OutlineTree::Kept kept {&item, {}};
        if (filter.matches(item.name)) {
            keepAll(*item.children, kept.children);
        } else {
            for (const auto& child : *item.children)
                keepMatching(child, filter, kept.children);
            if (kept.children.empty())
                return false;
        }
        into.push_back(std::move(kept));
        return true;
    }
    if (filter.matches(item.name) || (item.request && filter.matches(item.request->url.raw))
        || (item.connection && filter.matches(item.connection->url.raw))) {
        into.push_back({&item, {}});
        return true;
    }
    return false;
}

// Writes what appendItemSignatures writes for the narrowed copy of these rows.
void appendKeptSignatures(const std::vector<OutlineTree::Kept>& rows, const std::string& parentID, std::string& out)
{
    for (const auto& row : rows) {
        const Item& item = *row.item;
        appendItemLine(item, parentID, out);
        if (item.children) {
            out += 'f';
            appendKeptSignatures(row.children, item.id, out);
        }
    }
}

} // namespace

std::string OutlineNode::description() const
{
    return "\u00AB" + name + "\u00BB";
}

// ---- Narrowing and the fingerprint ------------------------------------------------------------

bool CollectionsOutline::contains(std::string_view text, std::string_view filter)
{
    return Folded {KelvorPlatform::foldedKey(filter)}.matches(text);
}

std::vector<Collection> CollectionsOutline::filteredCollections(const std::vector<Collection>& collections, std::string_view filter)
{
    if (filter.empty())
        return collections;
    const Folded folded {KelvorPlatform::foldedKey(filter)};
    std::vector<Collection> kept;
    for (const auto& collection : collections) {
        auto items = narrowedItems(collection.items, folded);
        if (items.empty() && !folded.matches(collection.name))
            continue;
        // Everything but the items, which are the narrowed ones: no copy of the whole tree per key.
        Collection narrowedCollection;
        narrowedCollection.id = collection.id;
        narrowedCollection.name = collection.name;
        narrowedCollection.description = collection.description;
        narrowedCollection.items = std::move(items);
        narrowedCollection.auth = collection.auth;
        narrowedCollection.events = collection.events;
        narrowedCollection.variables = collection.variables;
        kept.push_back(std::move(narrowedCollection));
    }
    return kept;
}

std::vector<Item> CollectionsOutline::filteredItems(const std::vector<Item>& items, std::string_view filter)
{
    if (filter.empty())
        return items;
    return narrowedItems(items, Folded {KelvorPlatform::foldedKey(filter)});
}

std::optional<Item> CollectionsOutline::filteredItem(const Item& item, std::string_view filter)
{
    return narrowed(item, Folded {KelvorPlatform::foldedKey(filter)});
}

std::string CollectionsOutline::treeSignature(const std::vector<Collection>& collections)
{
    std::string out;
    for (const auto& collection : collections) {
        if (!out.empty())
            out += lineSeparator;
        out += 'c';
        out += fieldSeparator;
        out += collection.id;
        out += fieldSeparator;
        out += collection.name;
        appendItemSignatures(collection.items, collection.id, out);
    }
    return out;
}

std::string CollectionsOutline::fingerprint(std::string_view filter, const std::vector<Collection>& narrowedCollections,
                                            const std::vector<BrokenFile>& broken)
{
    std::string out(filter);
    out += partSeparator;
    out += treeSignature(narrowedCollections);
    out += partSeparator;
    appendBrokenLines(broken, out);
    return out;
}

// ---- Drag payload -----------------------------------------------------------------------------

bool CollectionsOutline::canDrag(const OutlineNode& node)
{
    return node.item && (node.kind == OutlineNode::Kind::folder || node.kind == OutlineNode::Kind::request);
}

std::optional<std::string> CollectionsOutline::dragPayload(const OutlineNode& node)
{
    if (!canDrag(node))
        return std::nullopt;
    return node.collectionID + "\n" + node.item->id;
}

std::optional<CollectionsOutline::DraggedItem> CollectionsOutline::parseDragPayload(std::string_view text)
{
    const auto split = text.find('\n');
    if (split == std::string_view::npos)
        return std::nullopt;
    DraggedItem dragged {std::string(text.substr(0, split)), std::string(text.substr(split + 1))};
    const auto clean = [](const std::string& part) { return !part.empty() && part.find_first_of("\r\n") == std::string::npos; };
    if (!clean(dragged.collectionID) || !clean(dragged.itemID))
        return std::nullopt;
    return dragged;
}

// ---- The selected tab's row -------------------------------------------------------------------

std::optional<OutlineRowKey> selectedRowID(const AppModel& model)
{
    const auto tab = model.selectedTab();
    if (!tab)
        return std::nullopt;
    switch (tab->kind()) {
    case Tab::Kind::request:
    case Tab::Kind::connection: {
        const auto& item = tab->itemTab();
        if (!item || !item->itemID().get() || !item->collectionID().get())
            return std::nullopt;
        return OutlineRowKey {*item->collectionID().get(), *item->itemID().get()};
    }
    case Tab::Kind::collection:
        return OutlineRowKey {tab->key(), "collection:" + tab->key()};
    case Tab::Kind::folder:
        return OutlineRowKey {tab->collectionID(), tab->key()};
    case Tab::Kind::environment:
    case Tab::Kind::changes:
    case Tab::Kind::commit:
    case Tab::Kind::history:
    case Tab::Kind::mock:
    case Tab::Kind::conflicts:
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- The tree ---------------------------------------------------------------------------------

OutlineTree::Update OutlineTree::update(const std::vector<Collection>& collections, const std::vector<BrokenFile>& broken,
                                        const std::set<std::string>& expanded, std::string_view filter,
                                        const std::optional<OutlineRowKey>& selected)
{
    // The rows a drag session points at must stay the same objects until it ends.
    if (m_dragged) {
        m_waiting = Inputs {collections, broken, expanded, std::string(filter), selected};
        return Update::held;
    }
    const std::string shownFilter = std::exchange(m_filter, std::string(filter));
    // The rows that stay, as pointers into the model's list: typing into the filter copies no
    // item until the tree is rebuilt, and then only the items that changed.
    const Folded folded {filter.empty() ? std::string() : KelvorPlatform::foldedKey(filter)};
    std::vector<KeptCollection> narrowed;
    for (const auto& collection : collections) {
        KeptCollection kept {&collection, {}};
        if (filter.empty()) {
            keepAll(collection.items, kept.items);
        } else {
            for (const auto& item : collection.items)
                keepMatching(item, folded, kept.items);
            if (kept.items.empty() && !folded.matches(collection.name))
                continue;
        }
        narrowed.push_back(std::move(kept));
    }
    // The same text as CollectionsOutline::fingerprint of the narrowed copy.
    std::string next(filter);
    next += partSeparator;
    for (const auto& kept : narrowed) {
        if (&kept != &narrowed.front())
            next += lineSeparator;
        next += 'c';
        next += fieldSeparator;
        next += kept.collection->id;
        next += fieldSeparator;
        next += kept.collection->name;
        appendKeptSignatures(kept.items, kept.collection->id, next);
    }
    next += partSeparator;
    appendBrokenLines(broken, next);
    if (next == m_fingerprint)
        return Update::unchanged;
    // Another filter text that leaves the same rows (each letter typed while every row still
    // matches): the rows stay as they are, so a big space is not rebuilt at every key. Whether
    // they show filtered is the view's expansion, which follows the filter without a rebuild.
    if (m_generation > 0 && m_fingerprint.size() >= shownFilter.size()) {
        const std::string_view rows = std::string_view(next).substr(filter.size());
        const std::string_view shown = std::string_view(m_fingerprint).substr(shownFilter.size());
        if (rows == shown) {
            m_fingerprint = std::move(next);
            return Update::unchanged;
        }
    }
    m_fingerprint = std::move(next);
    rebuild(narrowed, broken);
    ++m_generation;
    return Update::rebuilt;
}

OutlineTree::Update OutlineTree::update(const AppModel& model, std::string_view filter)
{
    return update(model.collections.get(), model.broken.get(), model.expanded.get(), filter, selectedRowID(model));
}

void OutlineTree::rebuild(const std::vector<KeptCollection>& narrowedCollections, const std::vector<BrokenFile>& broken)
{
    std::map<OutlineRowKey, std::shared_ptr<OutlineNode>> made;
    const auto take = [&](const std::string& collectionID, std::string rowID) {
        const auto [slot, added] = made.try_emplace(OutlineRowKey {collectionID, std::move(rowID)});
        // A file that repeats an id still shows every row: the repeat gets a node of its own.
        if (!added)
            return std::make_shared<OutlineNode>(slot->first.rowID);
        std::shared_ptr<OutlineNode> node;
        if (auto found = m_nodes.find(slot->first); found != m_nodes.end())
            node = found->second;
        else
            node = std::make_shared<OutlineNode>(slot->first.rowID);
        node->collectionID = collectionID;
        node->children.clear();
        node->broken.reset();
        slot->second = node;
        return node;
    };
    const auto brokenNodes = [&](const std::optional<std::string>& parentID, const std::string& collectionID, OutlineNode* parent,
                                 std::vector<std::shared_ptr<OutlineNode>>& into) {
        for (const auto& file : broken) {
            const bool belongs = parentID ? file.parentID == parentID : file.kind == BrokenFile::Kind::collection;
            if (!belongs)
                continue;
            auto node = take(collectionID, "broken:" + file.path);
            node->kind = OutlineNode::Kind::broken;
            node->item.reset();
            node->broken = file;
            node->name = file.name;
            node->parent = parent;
            node->row = static_cast<int>(into.size());
            into.push_back(std::move(node));
        }
    };
    std::function<std::shared_ptr<OutlineNode>(const Kept&, const std::string&, OutlineNode*, int)> itemNode =
        [&](const Kept& kept, const std::string& collectionID, OutlineNode* parent, int row) {
            const Item& item = *kept.item;
            auto node = take(collectionID, item.id);
            node->kind = item.children ? OutlineNode::Kind::folder
                         : item.unavailable ? OutlineNode::Kind::unavailable
                                            : OutlineNode::Kind::request;
            node->name = item.name;
            node->parent = parent;
            node->row = row;
            if (item.children) {
                for (const auto& child : kept.children)
                    node->children.push_back(itemNode(child, collectionID, node.get(), static_cast<int>(node->children.size())));
                brokenNodes(item.id, collectionID, node.get(), node->children);
                node->item = item.withoutChildren();
            } else if (!node->item || !(*node->item == item)) {
                // A node kept from the last tree keeps its copy while the item is the same.
                node->item = item;
            }
            return node;
        };

    std::vector<std::shared_ptr<OutlineNode>> roots;
    for (const auto& kept : narrowedCollections) {
        const Collection& collection = *kept.collection;
        auto node = take(collection.id, "collection:" + collection.id);
        node->item.reset();
        node->kind = OutlineNode::Kind::collection;
        node->name = collection.name;
        node->parent = nullptr;
        node->row = static_cast<int>(roots.size());
        for (const auto& item : kept.items)
            node->children.push_back(itemNode(item, collection.id, node.get(), static_cast<int>(node->children.size())));
        brokenNodes(collection.id, collection.id, node.get(), node->children);
        roots.push_back(std::move(node));
    }
    brokenNodes(std::nullopt, {}, nullptr, roots);
    m_roots = std::move(roots);
    m_nodes = std::move(made);
}

OutlineNode* OutlineTree::node(const OutlineRowKey& key) const
{
    const auto found = m_nodes.find(key);
    return found == m_nodes.end() ? nullptr : found->second.get();
}

std::vector<OutlineNode*> OutlineTree::openContainers(const std::set<std::string>& expanded) const
{
    std::vector<OutlineNode*> open;
    std::function<void(const std::vector<std::shared_ptr<OutlineNode>>&)> walk = [&](const auto& nodes) {
        for (const auto& node : nodes) {
            if (!node->isContainer())
                continue;
            if (m_filter.empty() && !expanded.contains(node->expansionKey()))
                continue;
            open.push_back(node.get());
            walk(node->children);
        }
    };
    walk(m_roots);
    return open;
}

bool OutlineTree::isShown(const OutlineNode& node, const std::set<std::string>& expanded) const
{
    if (!m_filter.empty())
        return true;
    for (const OutlineNode* above = node.parent; above; above = above->parent) {
        if (!expanded.contains(above->expansionKey()))
            return false;
    }
    return true;
}

OutlineNode* OutlineTree::rowToSelect(const std::optional<OutlineRowKey>& selected, const std::set<std::string>& expanded) const
{
    if (!selected)
        return nullptr;
    OutlineNode* found = node(*selected);
    return found && isShown(*found, expanded) ? found : nullptr;
}

void OutlineTree::recordExpansion(AppModel& model, const OutlineNode& node, bool open) const
{
    // Expansion in a filtered tree is the filter's, never the user's.
    if (!m_filter.empty() || !node.isContainer())
        return;
    const std::string key = node.expansionKey();
    if (open == model.expanded->contains(key))
        return;
    model.expanded.modify([&](std::set<std::string>& keys) {
        if (open)
            keys.insert(key);
        else
            keys.erase(key);
    });
}

void OutlineTree::openRow(AppModel& model, const OutlineNode& node) const
{
    switch (node.kind) {
    case OutlineNode::Kind::collection:
        model.openTab(Tab::collection(node.collectionID));
        return;
    case OutlineNode::Kind::folder:
    case OutlineNode::Kind::request:
    case OutlineNode::Kind::unavailable:
        // The model shows an unavailable item's message as a notice and opens nothing.
        if (node.item)
            model.openItem(node.item->id, node.collectionID);
        return;
    case OutlineNode::Kind::broken:
        return;
    }
}

// ---- Drag and drop ----------------------------------------------------------------------------

void OutlineTree::beginDrag(const OutlineNode& dragged)
{
    const auto found = m_nodes.find(dragged.key());
    m_dragged = found != m_nodes.end() && found->second.get() == &dragged ? found->second : nullptr;
}

OutlineTree::Update OutlineTree::endDrag()
{
    m_dragged.reset();
    if (!m_waiting)
        return Update::unchanged;
    const Inputs inputs = std::move(*m_waiting);
    m_waiting.reset();
    return update(inputs.collections, inputs.broken, inputs.expanded, inputs.filter, inputs.selected);
}

std::optional<OutlineTree::DropTarget> OutlineTree::retarget(OutlineNode* proposed, int childIndex, bool lowerHalf,
                                                             const std::function<bool(const OutlineNode&)>& isExpanded) const
{
    if (!proposed) {
        // Between top-level rows: the end of the collection just above the gap.
        if (childIndex < 1 || childIndex > static_cast<int>(m_roots.size()))
            return std::nullopt;
        OutlineNode* above = m_roots[childIndex - 1].get();
        if (above->kind != OutlineNode::Kind::collection)
            return std::nullopt;
        return DropTarget {above, static_cast<int>(above->children.size())};
    }
    if (proposed->isContainer()) {
        if (childIndex == -1 || isExpanded(*proposed))
            return DropTarget {proposed, childIndex};
        OutlineNode* parent = proposed->parent;
        const bool held = parent && proposed->row < static_cast<int>(parent->children.size())
                          && parent->children[proposed->row].get() == proposed;
        if (proposed->kind == OutlineNode::Kind::folder && held)
            return DropTarget {parent, proposed->row + 1};
        return DropTarget {proposed, static_cast<int>(proposed->children.size())};
    }
    OutlineNode* parent = proposed->parent;
    if (!parent || proposed->row >= static_cast<int>(parent->children.size()) || parent->children[proposed->row].get() != proposed)
        return std::nullopt;
    return DropTarget {parent, lowerHalf ? proposed->row + 1 : proposed->row};
}

std::optional<Collection::Place> OutlineTree::place(const AppModel& model, const OutlineNode& moving, const OutlineNode& container,
                                                    int childIndex)
{
    if (!container.isContainer() || !moving.item)
        return std::nullopt;
    const std::string& itemID = moving.item->id;
    if (model.moveProblem(itemID, moving.collectionID, container.collectionID))
        return std::nullopt;
    const auto destination = model.collection(container.collectionID);
    if (!destination)
        return std::nullopt;
    Collection::Place place;
    if (container.kind == OutlineNode::Kind::folder && container.item)
        place.folderID = container.item->id;
    if (childIndex >= 0 && childIndex < static_cast<int>(container.children.size()) && container.children[childIndex]->item)
        place.before = container.children[childIndex]->item->id;
    if (moving.collectionID == container.collectionID) {
        if (!destination->canPlace(itemID, place) || destination->isItem(itemID, place))
            return std::nullopt;
    } else if (!destination->canPlace(std::nullopt, place)) {
        return std::nullopt;
    }
    return place;
}

bool OutlineTree::payloadNamesDragged(const AppModel& model, std::string_view payload) const
{
    const auto parsed = CollectionsOutline::parseDragPayload(payload);
    if (!m_dragged || !m_dragged->item || !parsed)
        return false;
    if (parsed->collectionID != m_dragged->collectionID || parsed->itemID != m_dragged->item->id)
        return false;
    // A drag that outlived its collection or item moves nothing.
    const auto collection = model.collection(parsed->collectionID);
    return collection && collection->containsItem(parsed->itemID);
}

std::optional<OutlineTree::DropTarget> OutlineTree::validateDrop(const AppModel& model, std::string_view payload, OutlineNode* proposed,
                                                                 int childIndex, bool lowerHalf,
                                                                 const std::function<bool(const OutlineNode&)>& isExpanded) const
{
    if (!payloadNamesDragged(model, payload))
        return std::nullopt;
    const bool leaf = proposed && !proposed->isContainer();
    const auto target = retarget(proposed, childIndex, leaf && lowerHalf, isExpanded);
    if (!target || !place(model, *m_dragged, *target->container, target->childIndex))
        return std::nullopt;
    return target;
}

bool OutlineTree::acceptDrop(AppModel& model, std::string_view payload, OutlineNode* container, int childIndex)
{
    if (!container || !payloadNamesDragged(model, payload))
        return false;
    const auto where = place(model, *m_dragged, *container, childIndex);
    if (!where)
        return false;
    const auto dragged = m_dragged;
    model.moveItem(dragged->item->id, dragged->collectionID, container->collectionID, where->folderID, where->before);
    // The moved row shows at its new place at once; later updates wait again until the session ends.
    m_dragged.reset();
    m_waiting.reset();
    update(model, m_filter);
    m_dragged = dragged;
    return true;
}

} // namespace KelvorTrevix
