#pragma once
#include <platform/Error.h>

#include <string>
#include <vector>

namespace TrevixKit::CollectionV3 {

// The error of every Collection v3 writer. Nothing is written when a writer throws it: the
// writers only return bytes.
class WriteError final : public KelvorPlatform::Error {
public:
    enum class Reason {
        unreadable,           // an existing file can't be opened for editing
        unavailable,          // the item is of a kind the writers don't edit
        notWritten,           // the edit holds a change the file's kind has no place for yet
        readsBackDifferent,   // the patch failed, or the written bytes read back otherwise
    };

    WriteError(Reason reason, std::string detail) : m_reason(reason), m_detail(std::move(detail)) {}
    // "not written yet: a, b"
    static WriteError notWrittenYet(const std::vector<std::string>& fields);
    // "reads back different: a, b"
    static WriteError readsBack(const std::vector<std::string>& fields);

    Reason reason() const { return m_reason; }
    // The lower-case fragment that completes the sentence.
    const std::string& detail() const { return m_detail; }
    // "It couldn’t be written as Collection v3: <detail>."
    std::string description() const override;
    bool operator==(const WriteError& other) const { return m_reason == other.m_reason && m_detail == other.m_detail; }

private:
    Reason m_reason;
    std::string m_detail;
};

} // namespace TrevixKit::CollectionV3
