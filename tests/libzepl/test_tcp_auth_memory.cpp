// The memory of cameras that offered the challenge login: keyed by address and port, bounded
// with one warning when full, emptied when a run ends.
#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"
#include "tcp_auth_memory.h"

namespace {

std::string address_of(int i)
{
    return "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

// The memory lives outside any object, so clearing it before and after each test keeps one test's
// entries from reaching the next.
class TcpAuthMemory : public ::testing::Test {
protected:
    void SetUp() override { tcp_auth_memory_clear(); }
    void TearDown() override { tcp_auth_memory_clear(); }
};

TEST_F(TcpAuthMemory, KeyedByAddressAndPort)
{
    tcp_auth_memory_note_challenge("192.168.1.20", 8600);
    // Noting the same address and port again adds nothing: the count stays 1.
    tcp_auth_memory_note_challenge("192.168.1.20", 8600);
    EXPECT_EQ(tcp_auth_memory_count(), 1);
    EXPECT_TRUE(tcp_auth_memory_offered_challenge("192.168.1.20", 8600));
    EXPECT_FALSE(tcp_auth_memory_offered_challenge("192.168.1.20", 8601));
    EXPECT_FALSE(tcp_auth_memory_offered_challenge("192.168.1.21", 8600));
    // An address that does not parse is simply reported as not remembered.
    EXPECT_FALSE(tcp_auth_memory_offered_challenge("not an address", 8600));
    tcp_auth_memory_clear();
    EXPECT_FALSE(tcp_auth_memory_offered_challenge("192.168.1.20", 8600));
}

TEST_F(TcpAuthMemory, BoundedWithOneWarning)
{
    LogCapture log;
    // Ten more distinct addresses than the limit are noted, all on port 8600.
    for (int i = 0; i < kTcpAuthMemoryMax + 10; ++i)
        tcp_auth_memory_note_challenge(address_of(i).c_str(), 8600);
    EXPECT_EQ(tcp_auth_memory_count(), kTcpAuthMemoryMax);
    EXPECT_TRUE(tcp_auth_memory_offered_challenge(address_of(kTcpAuthMemoryMax - 1).c_str(), 8600));
    // The first kTcpAuthMemoryMax entries are kept and later ones are refused, not put in place of
    // older ones; all ten refusals together give exactly one warning.
    EXPECT_FALSE(tcp_auth_memory_offered_challenge(address_of(kTcpAuthMemoryMax).c_str(), 8600));
    int warnings = 0;
    for (const std::string &line : log.lines())
        warnings += line.find("are not remembered") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

} // namespace
