/*
 * Checks how secret values are held in memory, turned into JSON text and refused by a keyring. The
 * in-memory store and the coding run inside the test process and are compared as whole maps. The
 * keyring store is tried only in child processes, because those attempts change environment
 * variables and look at which libraries the process has mapped. The error's wording is tested
 * apart from any keyring, by building errors directly and reading their description with and
 * without a translator set.
 */
#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/execution/SecretValuesCoding.h>
#include <TrevixKit/model/JSONReader.h>
#include <platform/Translate.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

using namespace TrevixKit;

TEST(MemorySecretStore, HoldsWhatWasSaved)
{
    const SecretValues first = {{"space", {{"token", "t1"}, {"password", "p"}}}};
    const SecretValues second = {{"other", {{"key", "k"}}}};
    MemorySecretStore store(first);
    EXPECT_EQ(store.load(), first);
    // A save replaces the whole content and doesn't merge: afterwards the owner "space" from the
    // first map must be gone.
    store.save(second);
    EXPECT_EQ(store.load(), second);
    EXPECT_EQ(MemorySecretStore().load(), SecretValues {});
}

TEST(MemorySecretStore, SharedBetweenThreads)
{
    MemorySecretStore store;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&store, i] {
            for (int n = 0; n < 200; ++n) {
                // The threads all write the same owner and the same key, so whichever save came
                // last, a load must see exactly one owner. A size of 0 or 2 would mean a
                // half-replaced map became visible.
                store.save({{"owner", {{"writer", std::to_string(i)}}}});
                const auto loaded = store.load();
                // ASSERT returns from the lambda, so a failure ends this thread's loop and leaves
                // the others running.
                ASSERT_EQ(loaded.size(), 1u);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store.load().at("owner").size(), 1u);
}

TEST(SecretValuesCoding, CompactWithSortedMembers)
{
    EXPECT_EQ(encodeSecretValues({{"o", {{"b", "2"}, {"a", "1"}}}}), R"({"o":{"a":"1","b":"2"}})");
    EXPECT_EQ(encodeSecretValues({}), "{}");
    // Covers an empty inner map, a slash, a non-ASCII letter, a line break and quotes. Only the
    // round trip is compared, so the way these are escaped in the text stays free.
    const SecretValues tricky = {{"z", {}}, {"a/b", {{"k\u00e9y", "line\n\"quoted\""}}}};
    EXPECT_EQ(decodeSecretValues(encodeSecretValues(tricky)), tricky);
}

TEST(SecretValuesCoding, AnythingButAMapOfMapsOfTextsFails)
{
    // Text that isn't JSON fails in the reader with its own error type; the rows below are valid
    // JSON of the wrong shape and fail in the decoding.
    EXPECT_THROW(decodeSecretValues("not json"), JSONReadError);
    for (const char* json : {R"([])", R"({"o":"x"})", R"({"o":{"a":1}})", R"({"o":{"a":null}})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(decodeSecretValues(json), KelvorPlatform::Error);
    }
}

TEST(KeychainError, DescriptionNamesTheReason)
{
    using KeychainError = KeychainSecretStore::KeychainError;
    // Without a message the description falls back to the number; with one, as in the next check,
    // the message takes its place and the 2 doesn't show.
    EXPECT_EQ(KeychainError(-25300).description(), "The keyring refused the secret values: error -25300");
    EXPECT_EQ(KeychainError(2, "Cannot create an item in a locked collection").description(),
              "The keyring refused the secret values: Cannot create an item in a locked collection");
    EXPECT_EQ(KeychainError(-25300).status(), -25300);
}

// The keyring is first asked on a thread of its own while the window starts, before the language
// is chosen: the sentence is put together in the language of the moment it is shown.
TEST(KeychainError, UnreachableKeyringIsWordedWhenShown)
{
    using KeychainError = KeychainSecretStore::KeychainError;
    // Both errors are built before a translator is set, which is what lets the later checks prove
    // that the translation happens in description().
    const KeychainError platform(0, "Could not connect", KeychainError::Unreachable::platformWords);
    const KeychainError own(0, "no D-Bus session bus is set", KeychainError::Unreachable::ownWords);
    EXPECT_EQ(platform.description(),
              "The keyring refused the secret values: no keyring answers in this session. Start a Secret Service keyring "
              "(such as GNOME Keyring or KWallet), unlock it and try again. (Could not connect)");

    // The marker brackets show what is looked up, and in which pieces: the opening and the advice
    // are two separate lookups. Words marked platformWords are added untouched, those marked
    // ownWords go through the translator as well.
    KelvorPlatform::setTranslator([](std::string_view english) { return "<" + std::string(english) + ">"; });
    const std::string shownPlatform = platform.description();
    const std::string shownOwn = own.description();
    // The translator is shared by the whole process, so it is cleared as soon as both texts are
    // taken, before a later test can see it.
    KelvorPlatform::setTranslator(nullptr);
    EXPECT_EQ(shownPlatform,
              "<The keyring refused the secret values: ><no keyring answers in this session. Start a Secret Service "
              "keyring (such as GNOME Keyring or KWallet), unlock it and try again. >(Could not connect)");
    EXPECT_EQ(shownOwn,
              "<The keyring refused the secret values: ><no keyring answers in this session. Start a Secret Service "
              "keyring (such as GNOME Keyring or KWallet), unlock it and try again. >(<no D-Bus session bus is set>)");
}

// Without a keyring the store fails with a sentence and never falls back to anything else:
// whether the session's bus doesn't answer or there is no bus and none can be started. In the
// second, nothing is loaded or forked to learn it: libsecret stays out of the process. Runs in a
// fresh process so the bus address is read before anything connects.
TEST(KeychainSecretStoreDeathTest, NoKeyringIsAClearError)
{
    // In this style the child starts the test binary anew instead of only forking, so connections,
    // threads and libraries from earlier tests don't carry over into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::function<void()> session;
        const char* libsecret;
    } sessions[] = {
        {[] { setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvortrevix-test-bus", 1); }, "loaded"},
        {[] {
             unsetenv("DBUS_SESSION_BUS_ADDRESS");
             setenv("XDG_RUNTIME_DIR", "/nonexistent/kelvortrevix-test-runtime", 1);
             setenv("DISPLAY", ":97", 1);   // a bus would be started for this display
             setenv("PATH", "/nonexistent/kelvortrevix-test-path", 1);   // by a dbus-launch that isn't there
         },
         "not loaded"},
    };
    for (const auto& [session, libsecret] : sessions) {
        const auto attempt = [&session](bool saving) {
            // Runs in the child before the store exists, so the parent's environment stays as it
            // was.
            session();
            KeychainSecretStore store("com.kelvor.kelvortrevix.tests", "no-keyring");
            try {
                if (saving)
                    store.save({{"o", {{"a", "secret"}}}});
                else
                    (void)store.load();
                // The exit code is 0 with or without an error, so this line is what makes a
                // wrongly succeeding attempt fail: the expected sentence is then absent from
                // stderr.
                std::fprintf(stderr, "no error\n");
            } catch (const KeychainSecretStore::KeychainError& error) {
                std::fprintf(stderr, "%s\n", error.description().c_str());
            }
            // Linux lists the files mapped into the process here, so a loaded library shows by its
            // file name. It has to be read after the attempt.
            std::ifstream maps("/proc/self/maps");
            const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "libsecret %s\n", mapped.find("libsecret-1.so") != std::string::npos ? "loaded" : "not loaded");
            // Leaves without running static destructors or exit handlers; stderr is unbuffered, so
            // nothing printed is lost.
            _exit(0);
        };
        // Matched as a regular expression against the child's stderr. The two outcomes can't be
        // confused, since "libsecret loaded" doesn't occur within "libsecret not loaded".
        const std::string expected =
            std::string("The keyring refused the secret values: no keyring answers in this session.*\nlibsecret ") + libsecret + "\n";
        EXPECT_EXIT(attempt(false), testing::ExitedWithCode(0), expected);
        EXPECT_EXIT(attempt(true), testing::ExitedWithCode(0), expected);
    }
}
