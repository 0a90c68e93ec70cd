#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/storage/BrokenFile.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

class AppModel;

// Where a row of the outline is: copies of one collection file share their item ids, so a
// row is known by its collection and its row id together.
struct OutlineRowKey {
    std::string collectionID;   // empty for an unreadable collection file at the top level
    std::string rowID;
    auto operator<=>(const OutlineRowKey&) const = default;
};

// One row of the collections outline. The tree keeps the node of a row key across rebuilds,
// so the view, which holds rows by identity, keeps its expansion and selection. Main thread.
class OutlineNode {
public:
    enum class Kind { collection, folder, request, unavailable, broken };

    // "collection:" and the id, the item's id, or "broken:" and the file's path.
    explicit OutlineNode(std::string rowID) : m_rowID(std::move(rowID)) {}
    OutlineNode(const OutlineNode&) = delete;
    OutlineNode& operator=(const OutlineNode&) = delete;

    const std::string& rowID() const { return m_rowID; }
    OutlineRowKey key() const { return {collectionID, m_rowID}; }

    Kind kind = Kind::request;
    std::string collectionID;
    // A folder's item carries no children: the rows below hold them, and copying each
    // folder's subtree would make a rebuild quadratic in the depth.
    std::optional<TrevixKit::Item> item;
    std::optional<TrevixKit::BrokenFile> broken;
    std::string name;
    std::vector<std::shared_ptr<OutlineNode>> children;
    OutlineNode* parent = nullptr;   // not owned; none at the top level
    int row = 0;                     // its place among its parent's children (or the roots)

    // Collection and folder rows hold children and take drops.
    bool isContainer() const { return kind == Kind::collection || kind == Kind::folder; }
    // The key of `AppModel::expanded`: the item's id, else the collection's id.
    std::string expansionKey() const { return item ? item->id : collectionID; }
    // "«name»".
    std::string description() const;

private:
    std::string m_rowID;
};

// The collections section's rules that hold without a view: narrowing by the filter text and
// the fingerprint that decides when the tree is rebuilt.
struct CollectionsOutline {
    // Case-insensitive containment (differences of accents count).
    static bool contains(std::string_view text, std::string_view filter);
    // An empty filter gives the collections unchanged; otherwise a collection stays with its
    // matching items when some match or its name does.
    static std::vector<TrevixKit::Collection> filteredCollections(const std::vector<TrevixKit::Collection>&, std::string_view filter);
    static std::vector<TrevixKit::Item> filteredItems(const std::vector<TrevixKit::Item>&, std::string_view filter);
    // A folder whose name matches stays whole; otherwise with its matching children. Another
    // item stays when its name or its request's or connection's URL matches.
    static std::optional<TrevixKit::Item> filteredItem(const TrevixKit::Item&, std::string_view filter);
    static std::string treeSignature(const std::vector<TrevixKit::Collection>&);
    static std::string fingerprint(std::string_view filter, const std::vector<TrevixKit::Collection>& narrowed,
                                   const std::vector<TrevixKit::BrokenFile>&);

    // The type of dragged sidebar rows, carrying the collection id, a line feed and the item id.
    static constexpr std::string_view itemType = "application/x-kelvortrevix-sidebar-item";
    struct DraggedItem {
        std::string collectionID;
        std::string itemID;
        bool operator==(const DraggedItem&) const = default;
    };
    // Only folder and request rows with an item can be dragged.
    static bool canDrag(const OutlineNode&);
    // None for a row that can't be dragged.
    static std::optional<std::string> dragPayload(const OutlineNode&);
    // None unless the text is two non-empty lines without other line breaks.
    static std::optional<DraggedItem> parseDragPayload(std::string_view);
};

// The row key of what the selected tab shows, for the outline to select: a request or
// connection tab's saved item, a collection tab, a folder tab; none for other tabs.
std::optional<OutlineRowKey> selectedRowID(const AppModel&);

// The collections outline without its view: the tree of nodes, rebuilt only when its
// fingerprint changes, the expansion and selection it asks the view for, and drag and drop.
// The view calls it on the main thread and reloads whenever `generation` moves.
class OutlineTree {
public:
    struct Inputs {
        std::vector<TrevixKit::Collection> collections;
        std::vector<TrevixKit::BrokenFile> broken;
        std::set<std::string> expanded;
        std::string filter;
        std::optional<OutlineRowKey> selected;
    };
    enum class Update { held, unchanged, rebuilt };

    // Applies new inputs. While a row is dragged they wait (only the newest) and the tree stays.
    Update update(const std::vector<TrevixKit::Collection>& collections, const std::vector<TrevixKit::BrokenFile>& broken,
                  const std::set<std::string>& expanded, std::string_view filter, const std::optional<OutlineRowKey>& selected);
    // The update with the model's current state and this tree's filter.
    Update update(const AppModel&, std::string_view filter);

    // The same update in steps, so a big space never holds the window for long: start() takes
    // the model's state and the filter (held while a row is dragged, else none), step() works
    // on it until the deadline and gives its result once done. The shown tree changes only in
    // the step that finishes. An update toward the same state goes on where it was; one toward
    // the state already shown is done at once. A step restarts the work when the model's
    // collections or broken files changed in between, as its rows point into them.
    std::optional<Update> start(const AppModel&, std::string_view filter);
    std::optional<Update> step(const AppModel&, std::chrono::steady_clock::time_point deadline);
    bool updating() const { return m_job != nullptr; }
    // The rows the last rebuild dropped, kept alive until the view let go of them: handed to
    // another thread to be freed, as a big tree's nodes take long to free.
    void releaseDropped();

    const std::vector<std::shared_ptr<OutlineNode>>& roots() const { return m_roots; }
    OutlineNode* node(const OutlineRowKey&) const;
    const std::string& filter() const { return m_filter; }
    const std::string& fingerprint() const { return m_fingerprint; }
    // Moves at every rebuild: the view then reloads all its rows.
    std::uint64_t generation() const { return m_generation; }

    // Expansion: the containers that are open, in tree order. With a filter, every container
    // of the narrowed tree; without, those whose key is in the set, as far down as the
    // containers above them are open.
    std::vector<OutlineNode*> openContainers(const std::set<std::string>& expanded) const;
    // A row is shown when every container above it is open.
    bool isShown(const OutlineNode&, const std::set<std::string>& expanded) const;
    // The row to select: the selected key's node when it is shown, else none.
    OutlineNode* rowToSelect(const std::optional<OutlineRowKey>& selected, const std::set<std::string>& expanded) const;
    // The user can't collapse the rows of a filtered tree.
    bool canCollapse() const { return m_filter.empty(); }
    // The user opened or closed a container: stored in the model, unless a filter is in force.
    void recordExpansion(AppModel&, const OutlineNode&, bool open) const;
    // Opening a row: a collection's tab, or the item (looked up again by the model).
    void openRow(AppModel&, const OutlineNode&) const;

    // ---- Drag and drop
    struct DropTarget {
        OutlineNode* container = nullptr;
        int childIndex = -1;
        bool operator==(const DropTarget&) const = default;
    };
    // A drag starts from a row of this tree; the node is kept alive until the session ends.
    void beginDrag(const OutlineNode&);
    const OutlineNode* dragged() const { return m_dragged.get(); }
    bool hasWaiting() const { return m_waiting.has_value(); }
    // The drag session ended, after a drop or without one: the waiting update, if any, applies.
    Update endDrag();
    // Where a proposed position lands: `proposed` none is the top level; `lowerHalf` says the
    // pointer is below the middle of a leaf row; `isExpanded` is the view's own state of a row.
    std::optional<DropTarget> retarget(OutlineNode* proposed, int childIndex, bool lowerHalf,
                                       const std::function<bool(const OutlineNode&)>& isExpanded) const;
    // The model's place for the dragged row dropped into the container at the index; none when
    // that drop isn't allowed.
    static std::optional<TrevixKit::Collection::Place> place(const AppModel&, const OutlineNode& moving, const OutlineNode& container,
                                                             int childIndex);
    // A position the view proposes: where the drop goes, or none when nothing is offered. The
    // payload must name the row dragged from this outline, its collection and its item.
    std::optional<DropTarget> validateDrop(const AppModel&, std::string_view payload, OutlineNode* proposed, int childIndex,
                                           bool lowerHalf, const std::function<bool(const OutlineNode&)>& isExpanded) const;
    // Makes the move at a validated position; the tree then shows the model's new state while
    // the drag session goes on. False, changing nothing, when the position stopped being allowed.
    bool acceptDrop(AppModel&, std::string_view payload, OutlineNode* container, int childIndex);

    struct Job;

private:
    std::unique_ptr<Job> makeJob(const std::vector<TrevixKit::Collection>&, const std::vector<TrevixKit::BrokenFile>&,
                                 std::string_view filter) const;
    // Runs the job until the deadline (none: to its end); its result once done.
    std::optional<Update> run(Job&, std::optional<std::chrono::steady_clock::time_point> deadline);
    void commit(Job&);
    void dropJob();
    bool payloadNamesDragged(const AppModel&, std::string_view payload) const;

    std::vector<std::shared_ptr<OutlineNode>> m_roots;
    std::map<OutlineRowKey, std::shared_ptr<OutlineNode>> m_nodes;
    std::string m_filter;
    std::string m_fingerprint;
    std::uint64_t m_generation = 0;
    std::shared_ptr<OutlineNode> m_dragged;
    std::optional<Inputs> m_waiting;
    std::unique_ptr<Job> m_job;
    // The model's stores the shown tree was made from (none when made from other lists).
    struct Source {
        const AppModel* model = nullptr;
        std::uint64_t collectionsWrites = 0;
        std::uint64_t brokenWrites = 0;
        bool operator==(const Source&) const = default;
    };
    std::optional<Source> m_source;
    std::vector<std::shared_ptr<void>> m_dropped;

public:
    OutlineTree();
    ~OutlineTree();
    OutlineTree(const OutlineTree&) = delete;
    OutlineTree& operator=(const OutlineTree&) = delete;
};

} // namespace KelvorTrevix
