// Serves git's smart HTTP protocol for the repositories below a folder, behind Basic auth
// ("git-user", "git-password"), on loopback, for tests that drive the real program. Prints the
// server's address on one line, then serves until SIGTERM, SIGINT or SIGHUP.
// Usage: kt_git_http_peer <folder>
#include <tests/support/HTTPTestServer.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: kt_git_http_peer <folder>\n";
        return 2;
    }
    // Blocked before the server's threads start, so that they inherit it and the signal waits here.
    sigset_t stops;
    sigemptyset(&stops);
    for (int stop : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, stop);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    try {
        KtTest::HTTPTestServer::Options options;
        options.gitRoot = argv[1];
        KtTest::HTTPTestServer server(options);
        std::cout << server.url("") << std::endl;
        int received = 0;
        sigwait(&stops, &received);
    } catch (const std::exception& error) {
        std::cerr << "kt_git_http_peer: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
