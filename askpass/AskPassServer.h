#pragma once
#include <askpass/AskPass.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The application's end of the askpass link: a Unix-domain socket in a private folder of the
// runtime folder, served on the shared IoRuntime.
class AskPassServer : public std::enable_shared_from_this<AskPassServer> {
public:
    using Reply = std::function<void(AskPass::Answer)>;
    // Decides one answer. Called once per question that carries the server's token and comes
    // from a process of this user, on an io thread: it must not block, and replies (once, from
    // any thread) when it has decided; the connection waits as long as that takes. A reply
    // function dropped without being called answers with the cancel answer.
    using Handler = std::function<void(AskPass::Question, Reply)>;

    // Makes the folder, the token and the listening socket, and starts accepting. Throws the
    // folder's FileError or AskPass::HelperError (noSocket, connect); nothing stays on disk then.
    static std::shared_ptr<AskPassServer> create(boost::asio::io_context& context, Handler handler);
    ~AskPassServer();
    AskPassServer(const AskPassServer&) = delete;
    AskPassServer& operator=(const AskPassServer&) = delete;

    const std::string& socketPath() const { return m_socketPath; }
    const std::string& token() const { return m_token; }
    const std::string& folder() const { return m_folder; }
    // The two variables git's children need (beside those that start the askpass program).
    std::map<std::string, std::string> environment() const;

    // Stops accepting and removes the socket and its folder. Questions already waiting for the
    // handler still get their answers. A second call does nothing. Any thread.
    void stop();

    // The folder's parent; the runtime folder unless a test says otherwise.
    static std::filesystem::path& parentFolder();

    // Removes the folders that servers of runs now gone left in `parent` (a run that was
    // killed could not remove its own): only this user's folders, whose process has ended,
    // and never through a link. create() does it once per parent and process, before it
    // makes its own folder. Never fails.
    static void removeLeftovers(const std::filesystem::path& parent);

private:
    AskPassServer(boost::asio::io_context& context, Handler handler);
    void start();
    void accept();
    void tearDown();

    boost::asio::io_context& m_context;
    Handler m_handler;
    boost::asio::local::stream_protocol::acceptor m_acceptor;
    std::string m_token;
    std::string m_folder;
    std::string m_socketPath;
    std::mutex m_lock;
    bool m_stopped = false;
};
