// The adapter address rule, and the interface override read from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "adapters.h"

namespace {

// One table row: the candidate addresses in list order, the gateway text, and the index
// zepl_adapter_choose_address must return, with -1 meaning none is usable.
struct ChoiceCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> addrs; // ip, mask
    const char *gateway;
    int expect;
};

class ZeplAdapterChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ZeplAdapterChoice, Rule)
{
    std::vector<zepl_addr_candidate_s> list;
    for (auto &a : GetParam().addrs) {
        zepl_addr_candidate_s c = {};
        // strcpy does no bounds check, so every address in the table must fit the fixed ip and
        // mask fields.
        strcpy(c.ip, a.first);
        strcpy(c.mask, a.second);
        list.push_back(c);
    }
    // For the Empty case, data() may be null with a count of 0, which the rule must accept and
    // answer with -1.
    EXPECT_EQ(zepl_adapter_choose_address(list.data(), (int)list.size(), GetParam().gateway), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZeplAdapterChoice,
    ::testing::Values(
        ChoiceCase{"SecondInGatewaySubnet", {{"10.0.0.5", "255.255.255.0"}, {"192.168.1.9", "255.255.255.0"}},
                   "192.168.1.1", 1},
        ChoiceCase{"FirstWithoutGateway", {{"10.0.0.5", "255.255.255.0"}, {"192.168.1.9", "255.255.255.0"}}, "", 0},
        ChoiceCase{"NoneInSubnetTakesLastValid",
                   {{"10.0.0.5", "255.255.255.0"}, {"10.0.1.5", "255.255.255.0"}, {"0.0.0.0", "255.0.0.0"}},
                   "172.16.0.1", 1},
        ChoiceCase{"SkipsZeroAddressAndMask", {{"0.0.0.0", "255.255.255.0"}, {"10.0.0.5", "0.0.0.0"}, {"10.0.0.6", "255.0.0.0"}},
                   "", 2},
        ChoiceCase{"ZeroGatewayCountsAsNone", {{"10.0.0.5", "255.255.255.0"}, {"10.0.1.5", "255.255.255.0"}}, "0.0.0.0", 0},
        ChoiceCase{"NothingUsable", {{"0.0.0.0", "0.0.0.0"}}, "", -1},
        ChoiceCase{"Empty", {}, "", -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Changes the process environment, so it clears the variable again before its last check.
TEST(ZeplAdapters, OverrideUsesExactlyTheNamedInterfaces)
{
    // Loopback is never physical, so only the override can bring it in.
    setenv("ZEPL_LAN_INTERFACES", "lo", 1);
    zepl_adapter_s list[ZEPL_MAX_ADAPTERS];
    int n = zepl_adapters_list(list, ZEPL_MAX_ADAPTERS);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(list[0].name, "lo");
    EXPECT_STREQ(list[0].ip, "127.0.0.1");
    EXPECT_STREQ(list[0].mask, "255.0.0.0");

    // An empty override gives no adapters at all instead of falling back to discovery, and unknown
    // names in the list are skipped while the known ones are kept.
    setenv("ZEPL_LAN_INTERFACES", "", 1);
    EXPECT_EQ(zepl_adapters_list(list, ZEPL_MAX_ADAPTERS), 0);
    setenv("ZEPL_LAN_INTERFACES", "no-such-if,lo", 1);
    EXPECT_EQ(zepl_adapters_list(list, ZEPL_MAX_ADAPTERS), 1);
    unsetenv("ZEPL_LAN_INTERFACES");

    // Without the override loopback is never taken.
    n = zepl_adapters_list(list, ZEPL_MAX_ADAPTERS);
    // May run zero times on a host with no physical adapters. The check then passes trivially.
    for (int k = 0; k < n; ++k)
        EXPECT_STRNE(list[k].name, "lo");
}

} // namespace
