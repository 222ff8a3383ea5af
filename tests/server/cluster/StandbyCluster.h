#pragma once

#include <memory>
#include <string>

namespace travo::test {

// A throw-away PostgreSQL primary with a hot standby streaming from it (scripts/pg-cluster.sh
// start-standby), shared by the tests of this program and seeded with the demo once.
class StandbyCluster {
public:
    // Started on first use; nullptr when this machine has no PostgreSQL server to start.
    static StandbyCluster* shared();
    ~StandbyCluster(); // stops both and removes the folder

    const std::string& primaryUri() const { return primaryUri_; }
    const std::string& standbyUri() const { return standbyUri_; }
    void stopStandby();
    void restartStandby();

    static constexpr const char* kPassword = "cluster-test-password";

private:
    StandbyCluster() = default;
    void script(const std::string& command) const;

    std::string folder_;
    std::string primaryUri_;
    std::string standbyUri_;
};

// One value of a statement run over libpq; throws std::runtime_error with PostgreSQL's message.
std::string pgValue(const std::string& uri, const std::string& sql);
// PostgreSQL's message for a statement that fails; empty when it ran.
std::string pgFailure(const std::string& uri, const std::string& sql);

} // namespace travo::test
