#pragma once

#include <string>

namespace travo::test {

// A private certificate authority and a server certificate it signed for 127.0.0.1 and
// localhost, written as PEM files into a temporary folder that goes with the object.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::string& caFile() const { return caFile_; }
    const std::string& certFile() const { return certFile_; }
    const std::string& keyFile() const { return keyFile_; }
    // A second authority that signed nothing here, for refused verification.
    const std::string& strangerCaFile() const { return strangerCaFile_; }

private:
    std::string directory_;
    std::string caFile_;
    std::string certFile_;
    std::string keyFile_;
    std::string strangerCaFile_;
};

} // namespace travo::test
