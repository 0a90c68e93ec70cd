#pragma once
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace KelvorTrevix {

// The sections of the request editor.
enum class RequestSection { params, auth, headers, body, scripts, settings };
// The sections of the response view.
enum class ResponseSection { body, cookies, headers, tests };

inline constexpr std::array allRequestSections {RequestSection::params, RequestSection::auth, RequestSection::headers,
                                                RequestSection::body, RequestSection::scripts, RequestSection::settings};
inline constexpr std::array allResponseSections {ResponseSection::body, ResponseSection::cookies,
                                                 ResponseSection::headers, ResponseSection::tests};
std::string_view rawValue(RequestSection);
std::string_view rawValue(ResponseSection);
std::optional<RequestSection> requestSection(std::string_view rawValue);
std::optional<ResponseSection> responseSection(std::string_view rawValue);
// The localised title ("Params", "Authorization", …).
std::string title(RequestSection);

// What a request tab shows of its last send. No equality: every store notifies.
struct ResponseState {
    struct Received {
        // Shared, never copied: a body may be tens of megabytes, and the views hand it to
        // workers that outlive the state.
        std::shared_ptr<const TrevixKit::HTTPResponse> response;
    };
    struct Failed {
        std::string message;
    };
    struct Empty {};
    struct Sending {};
    struct Skipped {};
    std::variant<Received, Failed, Empty, Sending, Skipped> value = Empty {};

    static ResponseState received(TrevixKit::HTTPResponse response)
    {
        return {Received {std::make_shared<const TrevixKit::HTTPResponse>(std::move(response))}};
    }
    static ResponseState failed(std::string message) { return {Failed {std::move(message)}}; }
    static ResponseState empty() { return {Empty {}}; }
    static ResponseState sending() { return {Sending {}}; }
    static ResponseState skipped() { return {Skipped {}}; }

    bool isReceived() const { return std::holds_alternative<Received>(value); }
    bool isFailed() const { return std::holds_alternative<Failed>(value); }
    bool isEmpty() const { return std::holds_alternative<Empty>(value); }
    bool isSending() const { return std::holds_alternative<Sending>(value); }
    bool isSkipped() const { return std::holds_alternative<Skipped>(value); }
    const TrevixKit::HTTPResponse* response() const;
    // The same response, for a view that keeps it or hands it to a worker; none unless received.
    std::shared_ptr<const TrevixKit::HTTPResponse> sharedResponse() const;
    const std::string* failure() const;
};

// The model of one open request tab: the request being edited, where it is saved, what the
// views show and the state of the last send. Every field but id is observed (a store of an
// equal value notifies nobody, except `state`, which always notifies). Main thread.
class RequestTab final : public ItemTabFields {
public:
    // What is saved, and what the dirty check compares.
    struct Snapshot {
        std::string name;
        TrevixKit::Request request;
        TrevixKit::ProtocolProfileBehavior behavior;
        std::vector<TrevixKit::Event> events;
        bool operator==(const Snapshot&) const = default;
    };

    // The content of a fresh, empty request tab: GET, no URL, no rows, no body, no auth.
    static TrevixKit::Request blankRequest() { return TrevixKit::Request(); }

    RequestTab(std::string name, TrevixKit::Request request, TrevixKit::ProtocolProfileBehavior behavior,
               std::vector<TrevixKit::Event> events);
    // The tab of a stored item (the blank request when it has none), clean.
    RequestTab(const TrevixKit::Item& item, std::string collectionID);

    Observed<TrevixKit::Request> request;
    Observed<TrevixKit::ProtocolProfileBehavior> behavior;
    Observed<std::vector<TrevixKit::Event>> events;
    Observed<RequestSection> section;
    Observed<ResponseSection> responseSection {ResponseSection::body};
    Observed<TrevixKit::Event::Listen> scriptListen {TrevixKit::Event::Listen::prerequest()};
    Observed<ResponseState, Notify::always> state;
    Observed<std::vector<TrevixKit::TestResult>> tests;
    Observed<std::vector<std::string>> scriptErrors;
    Observed<std::optional<TrevixKit::ResolvedRequest>> sent;
    Observed<std::optional<TaskRef>> task;
    Observed<Snapshot> saved;

    // Stops the running send, if any, and clears the response.
    void cancelSend();
    Snapshot snapshot() const;

    // ItemTab
    bool isDirty() const override;
    void markSaved() override;
    void load(const TrevixKit::Item&) override;
    void markSaved(const TrevixKit::Item& as) override;
    TrevixKit::Item item(const TrevixKit::Item& updating) const override;
    TrevixKit::Item newItem(const std::string& named) const override;
    void closing() override;

private:
    static Snapshot snapshot(const TrevixKit::Item&);
};

} // namespace KelvorTrevix
