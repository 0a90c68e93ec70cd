#pragma once
#include <string>

namespace KtTest {

// A self-signed certificate for 127.0.0.1 and 127.0.0.2, made once per test process with the
// openssl command in a fresh temporary folder (removed at exit).
struct TestCertificate {
    std::string certificateFile;   // PEM
    std::string keyFile;           // PEM, unencrypted

    // Throws std::runtime_error when the openssl command is missing or fails.
    static const TestCertificate& shared();
};

} // namespace KtTest
