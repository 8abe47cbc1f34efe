// The LAN service follows adapter changes: an address added to an interface gains sockets
// and one removed loses them, within the 30 s rescan.
#include "lan_fixture.h"

namespace {

class LanRescan : public LanFixture {};

TEST_F(LanRescan, AddressesComingAndGoingAreFollowed)
{
    start({{"pc0", {"192.168.50.10/24"}, "cam0", {"192.168.50.101/24"}},
           {"pc1", {}, "cam1", {"192.168.60.101/24"}}},
          "", 3, "pc0,pc1", 2);
    EXPECT_FALSE(log_->contains("on 192.168.60.10:"));

    ASSERT_TRUE(lab_->ip(netlab::Side::Pc, {"addr", "add", "192.168.60.10/24", "dev", "pc1"}));
    EXPECT_TRUE(log_->wait_for("on 192.168.60.10:", 35000)) << "no socket for the new address";

    ASSERT_TRUE(lab_->ip(netlab::Side::Pc, {"addr", "del", "192.168.60.10/24", "dev", "pc1"}));
    EXPECT_TRUE(log_->wait_for("local ip 192.168.60.10 lost", 35000));
    EXPECT_FALSE(log_->contains("local ip 192.168.50.10 lost"));
}

} // namespace
