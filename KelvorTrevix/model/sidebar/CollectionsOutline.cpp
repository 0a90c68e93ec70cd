#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <platform/Text.h>
#include <platform/WorkerPool.h>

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

// An update under way. The rows that stay, flat in tree order and pointing into the source
// lists (typing into the filter copies no item), then their signature, then the nodes they
// become; each phase goes row by row so it can stop at any deadline.
struct OutlineTree::Job {
    struct Row {
        const Collection* collection = nullptr;
        const Item* item = nullptr;   // none for the collection's own row
        int parent = -1;              // the row of the container above it, -1 at the top
        int end = 0;                  // a container's: one past the last row below it
    };
    // A container being narrowed.
    struct Frame {
        const std::vector<Item>* items;
        std::size_t next;
        int row;
        bool keepsAll;   // a folder whose name matches keeps every row below it
    };
    enum class Phase { narrow, sign, prepare, commit };

    const std::vector<Collection>* collections = nullptr;
    const std::vector<BrokenFile>* broken = nullptr;
    std::optional<Source> source;
    std::string filter;
    std::string foldedFilter;
    Phase phase = Phase::narrow;

    std::vector<Row> rows;
    std::size_t nextCollection = 0;
    std::vector<Frame> frames;

    std::size_t signedRows = 0;
    std::string signature;

    std::size_t preparedRows = 0;
    std::vector<std::shared_ptr<OutlineNode>> nodes;   // one a row
    // A shown node's new copy of its item, when it changed (a new node takes its copy at once).
    std::vector<std::unique_ptr<Item>> items;
    // A new node is shown nowhere yet, so it is made whole while preparing: the commit then
    // touches only the nodes the view shows, which keeps it short for a big new space.
    std::vector<char> fresh;
    std::vector<int> places;   // a row's place among its parent's rows
    std::vector<int> placed;   // a container's rows placed so far
    int rootsPlaced = 0;
    std::map<OutlineRowKey, std::shared_ptr<OutlineNode>> made;
};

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

OutlineTree::OutlineTree() = default;

OutlineTree::~OutlineTree() = default;

OutlineTree::Update OutlineTree::update(const std::vector<Collection>& collections, const std::vector<BrokenFile>& broken,
                                        const std::set<std::string>& expanded, std::string_view filter,
                                        const std::optional<OutlineRowKey>& selected)
{
    // The rows a drag session points at must stay the same objects until it ends.
    if (m_dragged) {
        m_waiting = Inputs {collections, broken, expanded, std::string(filter), selected};
        return Update::held;
    }
    // This state replaces whatever an update under way was heading for.
    dropJob();
    const auto job = makeJob(collections, broken, filter);
    return *run(*job, std::nullopt);
}

OutlineTree::Update OutlineTree::update(const AppModel& model, std::string_view filter)
{
    if (m_dragged)
        return update(model.collections.get(), model.broken.get(), model.expanded.get(), filter, selectedRowID(model));
    if (const auto started = start(model, filter))
        return *started;
    return *step(model, std::chrono::steady_clock::time_point::max());
}

std::unique_ptr<OutlineTree::Job> OutlineTree::makeJob(const std::vector<Collection>& collections, const std::vector<BrokenFile>& broken,
                                                       std::string_view filter) const
{
    auto job = std::make_unique<Job>();
    job->collections = &collections;
    job->broken = &broken;
    job->filter = std::string(filter);
    job->foldedFilter = filter.empty() ? std::string() : KelvorPlatform::foldedKey(filter);
    // Room for as many rows as shown now: growing a big list at once copies it in one step.
    job->rows.reserve(m_nodes.size() + 1);
    job->signature.reserve(m_fingerprint.size() + filter.size() + 1);
    return job;
}

std::optional<OutlineTree::Update> OutlineTree::start(const AppModel& model, std::string_view filter)
{
    if (m_dragged) {
        m_waiting = Inputs {model.collections.get(), model.broken.get(), model.expanded.get(), std::string(filter), selectedRowID(model)};
        return Update::held;
    }
    const Source source {&model, model.collections.writes(), model.broken.writes()};
    if (m_job && m_job->source == source && m_job->filter == filter)
        return std::nullopt;
    dropJob();
    // The very bytes the shown tree was made from, under the same filter.
    if (m_generation > 0 && m_source == source && m_filter == filter)
        return Update::unchanged;
    m_job = makeJob(model.collections.get(), model.broken.get(), filter);
    m_job->source = source;
    return std::nullopt;
}

std::optional<OutlineTree::Update> OutlineTree::step(const AppModel& model, std::chrono::steady_clock::time_point deadline)
{
    if (!m_job)
        return Update::unchanged;
    if (m_dragged)
        return Update::held;
    // The rows point into the model's lists: once those change, the work starts over.
    const Source source {&model, model.collections.writes(), model.broken.writes()};
    if (m_job->source != source) {
        const std::string filter = m_job->filter;
        dropJob();
        m_job = makeJob(model.collections.get(), model.broken.get(), filter);
        m_job->source = source;
    }
    auto result = run(*m_job, deadline);
    if (result)
        dropJob();
    return result;
}

void OutlineTree::dropJob()
{
    // A big job holds a copy of every item that changed: another thread frees it. Its nodes
    // that the tree shows are held by the tree as well, so only the count moves there.
    if (m_job)
        KelvorPlatform::dropOnWorker(std::move(m_job));
}

std::optional<OutlineTree::Update> OutlineTree::run(Job& job, std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // The clock is read once every so many rows.
    constexpr unsigned rowsBetweenLooks = 256;
    unsigned sinceLook = 0;
    const auto due = [&] {
        if (!deadline || ++sinceLook < rowsBetweenLooks)
            return false;
        sinceLook = 0;
        return std::chrono::steady_clock::now() >= *deadline;
    };
    using Row = Job::Row;
    using Phase = Job::Phase;
    const Folded folded {job.foldedFilter};

    while (job.phase == Phase::narrow) {
        if (due())
            return std::nullopt;
        if (job.frames.empty()) {
            if (job.nextCollection == job.collections->size()) {
                job.phase = Phase::sign;
                break;
            }
            const Collection& collection = (*job.collections)[job.nextCollection++];
            job.rows.push_back(Row {&collection, nullptr, -1, 0});
            job.frames.push_back({&collection.items, 0, static_cast<int>(job.rows.size()) - 1, job.filter.empty()});
            continue;
        }
        Job::Frame& frame = job.frames.back();
        if (frame.next == frame.items->size()) {
            // The container is done: it stays when it keeps rows, or by its own name.
            Row& container = job.rows[static_cast<std::size_t>(frame.row)];
            const bool holdsRows = job.rows.size() > static_cast<std::size_t>(frame.row) + 1;
            const bool stays = container.item ? frame.keepsAll || holdsRows
                                              : frame.keepsAll || holdsRows || folded.matches(container.collection->name);
            if (stays)
                container.end = static_cast<int>(job.rows.size());
            else
                job.rows.pop_back();
            job.frames.pop_back();
            continue;
        }
        const Item& item = (*frame.items)[frame.next++];
        const int parent = frame.row;
        const bool keepsAll = frame.keepsAll;
        const Collection* collection = job.rows[static_cast<std::size_t>(parent)].collection;
        if (item.children) {
            job.rows.push_back(Row {collection, &item, parent, 0});
            job.frames.push_back({&*item.children, 0, static_cast<int>(job.rows.size()) - 1, keepsAll || folded.matches(item.name)});
        } else if (keepsAll || folded.matches(item.name) || (item.request && folded.matches(item.request->url.raw))
                   || (item.connection && folded.matches(item.connection->url.raw))) {
            job.rows.push_back(Row {collection, &item, parent, 0});
        }
    }

    // The same text as CollectionsOutline::fingerprint of the narrowed copy.
    while (job.phase == Phase::sign) {
        if (job.signedRows == 0 && job.signature.empty()) {
            job.signature = job.filter;
            job.signature += partSeparator;
        }
        for (; job.signedRows < job.rows.size(); ++job.signedRows) {
            if (due())
                return std::nullopt;
            const Row& row = job.rows[job.signedRows];
            if (!row.item) {
                if (job.signedRows > 0)
                    job.signature += lineSeparator;
                job.signature += 'c';
                job.signature += fieldSeparator;
                job.signature += row.collection->id;
                job.signature += fieldSeparator;
                job.signature += row.collection->name;
                continue;
            }
            const Row& parent = job.rows[static_cast<std::size_t>(row.parent)];
            appendItemLine(*row.item, parent.item ? parent.item->id : parent.collection->id, job.signature);
            if (row.item->children)
                job.signature += 'f';
        }
        job.signature += partSeparator;
        appendBrokenLines(*job.broken, job.signature);
        const std::string shownFilter = m_filter;
        if (job.signature == m_fingerprint) {
            m_filter = job.filter;
            m_source = job.source;
            return Update::unchanged;
        }
        // Another filter text that leaves the same rows (each letter typed while every row still
        // matches): the rows stay as they are, so a big space is not rebuilt at every key. Whether
        // they show filtered is the view's expansion, which follows the filter without a rebuild.
        if (m_generation > 0 && m_fingerprint.size() >= shownFilter.size()) {
            const std::string_view rows = std::string_view(job.signature).substr(job.filter.size());
            const std::string_view shown = std::string_view(m_fingerprint).substr(shownFilter.size());
            if (rows == shown) {
                m_fingerprint = std::move(job.signature);
                m_filter = job.filter;
                m_source = job.source;
                return Update::unchanged;
            }
        }
        job.phase = Phase::prepare;
        job.nodes.resize(job.rows.size());
        job.items.resize(job.rows.size());
        job.fresh.resize(job.rows.size());
        job.places.resize(job.rows.size());
        job.placed.resize(job.rows.size());
    }

    // Each row's node, reused from the shown tree by its key, and the item copies that changed:
    // nothing shown is touched until the commit.
    for (; job.phase == Phase::prepare && job.preparedRows < job.rows.size(); ++job.preparedRows) {
        if (due())
            return std::nullopt;
        const Row& row = job.rows[job.preparedRows];
        const std::string& collectionID = row.collection->id;
        auto [slot, added] = job.made.try_emplace(OutlineRowKey {collectionID, row.item ? row.item->id : "collection:" + collectionID});
        std::shared_ptr<OutlineNode> node;
        // A file that repeats an id still shows every row: the repeat gets a node of its own.
        if (added)
            if (auto found = m_nodes.find(slot->first); found != m_nodes.end())
                node = found->second;
        const bool fresh = !node;
        if (fresh)
            node = std::make_shared<OutlineNode>(slot->first.rowID);
        if (added)
            slot->second = node;
        if (row.item) {
            // A node kept from the last tree keeps its copy while the item is the same; a new
            // node, shown nowhere yet, takes its copy now.
            std::optional<Item> copy;
            if (row.item->children)
                copy = row.item->withoutChildren();
            else if (!node->item || !(*node->item == *row.item))
                copy = *row.item;
            if (copy && fresh)
                node->item = std::move(copy);
            else if (copy)
                job.items[job.preparedRows] = std::make_unique<Item>(std::move(*copy));
        }
        const std::size_t index = job.preparedRows;
        job.fresh[index] = fresh;
        job.places[index] = row.parent < 0 ? job.rootsPlaced++ : job.placed[static_cast<std::size_t>(row.parent)]++;
        if (fresh) {
            node->collectionID = collectionID;
            if (row.item) {
                const Item& item = *row.item;
                node->kind = item.children ? OutlineNode::Kind::folder
                             : item.unavailable ? OutlineNode::Kind::unavailable
                                                : OutlineNode::Kind::request;
                node->name = item.name;
            } else {
                node->kind = OutlineNode::Kind::collection;
                node->name = row.collection->name;
            }
            node->row = job.places[index];
        }
        if (row.parent >= 0) {
            const auto parent = static_cast<std::size_t>(row.parent);
            if (fresh)
                node->parent = job.nodes[parent].get();
            if (job.fresh[parent])
                job.nodes[parent]->children.push_back(node);
        }
        job.nodes[index] = std::move(node);
    }
    if (job.phase == Phase::prepare) {
        job.phase = Phase::commit;
        // The commit is a step of its own when this one has used its time.
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            return std::nullopt;
    }
    commit(job);
    return Update::rebuilt;
}

void OutlineTree::commit(Job& job)
{
    const auto take = [&](const std::string& collectionID, std::string rowID) {
        const auto [slot, added] = job.made.try_emplace(OutlineRowKey {collectionID, std::move(rowID)});
        if (!added)
            return std::make_shared<OutlineNode>(slot->first.rowID);
        if (auto found = m_nodes.find(slot->first); found != m_nodes.end())
            slot->second = found->second;
        else
            slot->second = std::make_shared<OutlineNode>(slot->first.rowID);
        return slot->second;
    };
    const auto brokenNodes = [&](const std::optional<std::string>& parentID, const std::string& collectionID, OutlineNode* parent,
                                 std::vector<std::shared_ptr<OutlineNode>>& into) {
        for (const auto& file : *job.broken) {
            const bool belongs = parentID ? file.parentID == parentID : file.kind == BrokenFile::Kind::collection;
            if (!belongs)
                continue;
            auto node = take(collectionID, "broken:" + file.path);
            node->collectionID = collectionID;
            node->children.clear();
            node->kind = OutlineNode::Kind::broken;
            node->item.reset();
            node->broken = file;
            node->name = file.name;
            node->parent = parent;
            node->row = static_cast<int>(into.size());
            into.push_back(std::move(node));
        }
    };

    // The last tree's nodes live on until the view has let go of them.
    auto dropped = std::make_shared<std::pair<std::map<OutlineRowKey, std::shared_ptr<OutlineNode>>, std::vector<std::shared_ptr<OutlineNode>>>>(
        std::move(m_nodes), std::move(m_roots));
    m_dropped.push_back(std::shared_ptr<void>(dropped));

    std::vector<std::shared_ptr<OutlineNode>> roots;
    // The containers whose rows are being laid down: each gets its broken files after its rows.
    std::vector<std::size_t> open;
    const auto close = [&](std::size_t index) {
        const auto& row = job.rows[index];
        OutlineNode* node = job.nodes[index].get();
        brokenNodes(row.item ? row.item->id : row.collection->id, row.collection->id, node, node->children);
    };
    for (std::size_t index = 0; index < job.rows.size(); ++index) {
        const auto& row = job.rows[index];
        while (!open.empty() && static_cast<std::size_t>(job.rows[open.back()].end) <= index) {
            close(open.back());
            open.pop_back();
        }
        const bool container = !row.item || row.item->children;
        if (container)
            open.push_back(index);
        if (!row.item)
            roots.push_back(job.nodes[index]);
        else if (!job.fresh[static_cast<std::size_t>(row.parent)])
            job.nodes[static_cast<std::size_t>(row.parent)]->children.push_back(job.nodes[index]);
        if (job.fresh[index])
            continue;
        // A node the view shows takes its new place and values only now.
        OutlineNode& node = *job.nodes[index];
        node.collectionID = row.collection->id;
        node.children.clear();
        node.broken.reset();
        node.row = job.places[index];
        if (!row.item) {
            node.kind = OutlineNode::Kind::collection;
            node.item.reset();
            node.name = row.collection->name;
            node.parent = nullptr;
            continue;
        }
        const Item& item = *row.item;
        node.kind = item.children ? OutlineNode::Kind::folder : item.unavailable ? OutlineNode::Kind::unavailable : OutlineNode::Kind::request;
        node.name = item.name;
        node.parent = job.nodes[static_cast<std::size_t>(row.parent)].get();
        if (job.items[index])
            node.item = std::move(*job.items[index]);
    }
    while (!open.empty()) {
        close(open.back());
        open.pop_back();
    }
    brokenNodes(std::nullopt, {}, nullptr, roots);

    m_roots = std::move(roots);
    m_nodes = std::move(job.made);
    m_fingerprint = std::move(job.signature);
    m_filter = job.filter;
    m_source = job.source;
    ++m_generation;
    // Without a view to wait for, the last tree's nodes go now.
    if (m_dropped.size() > 1)
        m_dropped.erase(m_dropped.begin(), m_dropped.end() - 1);
}

void OutlineTree::releaseDropped()
{
    if (m_dropped.empty())
        return;
    KelvorPlatform::dropOnWorker(std::move(m_dropped));
    m_dropped.clear();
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
    const TrevixKit::Collection* destination = findCollection(model, container.collectionID);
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
    const TrevixKit::Collection* collection = findCollection(model, parsed->collectionID);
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
