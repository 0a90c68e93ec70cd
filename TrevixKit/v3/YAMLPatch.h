#pragma once
#include <TrevixKit/v3/YAMLSpans.h>
#include <TrevixKit/v3/YAMLTree.h>
#include <platform/Error.h>
#include <platform/YAMLDocument.h>

#include <memory>
#include <string>
#include <string_view>

namespace TrevixKit {

// An existing YAML file opened for format-keeping edits: a new tree becomes a few byte-range
// edits of the old text, so comments, blank lines, key order, quoting and keys the caller does
// not manage survive. Every result is read back and scanned again before it is returned.
// Immutable; any thread.
class YAMLPatch {
public:
    class Failure final : public KelvorPlatform::Error {
    public:
        explicit Failure(std::string message) : m_message(std::move(message)) {}
        std::string description() const override { return m_message; }

    private:
        std::string m_message;
    };

    // The new bytes with the document they compose to.
    struct Applied {
        std::string bytes;
        std::shared_ptr<const KelvorPlatform::YAMLDocument> document;
    };

    // Throws Failure with one sentence: not UTF-8, not YAML (an alias included), not a map,
    // YAML the scanner refuses, not a block map.
    explicit YAMLPatch(std::string bytes);

    const std::string& bytes() const { return m_spans.bytes(); }
    const YAMLTree& tree() const { return m_tree; }
    const YAMLSpans& spans() const { return m_spans; }
    const YAMLSpan& root() const { return m_root; }
    // The document of the bytes, composed once.
    const std::shared_ptr<const KelvorPlatform::YAMLDocument>& document() const { return m_document; }

    // The bytes of the new tree: the old bytes when the tree is unchanged. Throws Failure when
    // neither the fine nor the coarse pass gives bytes that read back as the tree.
    std::string apply(const YAMLTree& tree) const;
    Applied applied(const YAMLTree& tree) const;

private:
    YAMLSpans m_spans;
    YAMLTree m_tree;
    YAMLSpan m_root;
    std::shared_ptr<const KelvorPlatform::YAMLDocument> m_document;
};

} // namespace TrevixKit
