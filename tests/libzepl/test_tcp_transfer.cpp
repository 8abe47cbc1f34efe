// Firmware upgrade and file import, step by step against camsim, which reassembles the
// upload and checks it against the header the client sent.
#include <zlib.h>

#include "tcp_fixture.h"

namespace {

// Stores v little-endian, lowest byte first, in the four bytes starting at off; for example
// 0xA0000001 at offset 8 becomes 01 00 00 A0. operator[] does no bounds check, so the caller must
// keep off + 4 within the vector.
void put32(std::vector<uint8_t> &b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + (size_t)i] = (uint8_t)(v >> (8 * i));
}

// Builds a repeatable payload, so two calls with the same n give the same bytes and the same CRC.
// The i >> 8 term shifts each 256-byte block: byte 0 is 0, byte 1 is 131 and byte 256 is 1 rather
// than 0 again.
std::vector<uint8_t> payload_of(size_t n)
{
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = (uint8_t)(i * 131 + (i >> 8));
    return p;
}

uint32_t crc_of(const std::vector<uint8_t> &p)
{
    // zlib's CRC-32 seeded with 0, the same sum that firmware_header and import_header place in
    // their headers.
    return (uint32_t)crc32(0, p.data(), (uInt)p.size());
}

// The firmware header as the client sends it: unscrambled, with the payload's CRC.
std::vector<uint8_t> firmware_header(const std::vector<uint8_t> &payload, uint32_t payload_crc)
{
    // A zero-filled 544-byte header with each field at a fixed offset. The zero fill ends every
    // short text field and leaves unset fields at 0. The size at offset 60 and the CRC at offset
    // 64 are what the camera compares with the received upload.
    std::vector<uint8_t> h(544, 0);
    memcpy(&h[0], "HUFH", 4);
    put32(h, 8, 0xA0000001);
    memcpy(&h[12], "build-7", 7);
    put32(h, 28, 1);
    memcpy(&h[36], "IPC-2130", 8);
    memcpy(&h[52], "appfs", 5);
    put32(h, 60, (uint32_t)payload.size());
    put32(h, 64, payload_crc);
    return h;
}

// A 64-byte import header with the size at offset 36, the CRC at offset 40 and the kind byte at
// offset 44. Unlike firmware_header, the CRC here is always the payload's true one.
std::vector<uint8_t> import_header(const std::vector<uint8_t> &payload, uint8_t kind)
{
    std::vector<uint8_t> h(64, 0);
    memcpy(&h[0], "HCTH", 4);
    put32(h, 8, 0xA0000001);
    memcpy(&h[12], "IPC-2130", 8);
    put32(h, 28, 1);
    put32(h, 36, (uint32_t)payload.size());
    put32(h, 40, crc_of(payload));
    h[44] = kind;
    return h;
}

class TcpTransfer : public TcpFixture {
protected:
    void SetUp() override
    {
        netlab::ScenarioBuilder cams;
        // The expected progress of 25, 50, 75, 100 in the upgrade test matches this burn_step of
        // 25.
        cams.subnet("192.168.50", 101, 1, camera_keys(2, R"("burn_step": 25)"));
        start(cams);
        // A skip raised inside start only returns from start, so SetUp must return here before it
        // tries to connect.
        if (IsSkipped())
            return;
        int status = 0;
        // connect reports the connection state through status; an assertion failure in SetUp stops
        // the test before its body runs.
        h_ = connect(0, 2, "583920", &status, 65536);
        ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    }

    // Sends the payload in chunk-sized pieces, with a shorter last piece: 10000 bytes at 4096 go
    // as 4096, 4096 and 1808. It stops at the first result that is not ZEPL_OK and returns it. An
    // empty payload makes no call and returns ZEPL_OK.
    int upload(int (*step)(ZEPL_HANDLE, const uint8_t *, int), const std::vector<uint8_t> &payload, size_t chunk)
    {
        for (size_t off = 0; off < payload.size(); off += chunk) {
            int n = (int)std::min(chunk, payload.size() - off);
            int r = step(h_, payload.data() + off, n);
            if (r != ZEPL_OK)
                return r;
        }
        return ZEPL_OK;
    }

    cJSON *summary(const char *event)
    {
        auto list = events(event);
        // Deep-copies the last matching event so it outlives free_events below; the caller owns
        // the copy and must cJSON_Delete it. Returns nullptr when camsim logged no such event.
        cJSON *last = list.empty() ? nullptr : cJSON_Duplicate(list.back(), 1);
        netlab::CamsimProcess::free_events(list);
        return last;
    }
    // Stays nullptr when SetUp returned early because of a skip.
    ZEPL_HANDLE h_ = nullptr;
};

TEST_F(TcpTransfer, UpgradeRunsThroughEveryStep)
{
    auto payload = payload_of(200 * 1024 + 123);
    auto header = firmware_header(payload, crc_of(payload));
    ASSERT_EQ(ZEPL_StartUpgrade(h_, header.data(), (int)header.size()), ZEPL_OK);
    ASSERT_EQ(ZEPL_StartUploadUpgradeData(h_), ZEPL_OK);
    ASSERT_EQ(upload(ZEPL_UploadUpgradeData, payload, 32768), ZEPL_OK);
    ASSERT_EQ(ZEPL_FinishUploadUpgradeData(h_), ZEPL_OK) << "the camera found size and CRC right";
    ASSERT_EQ(ZEPL_StartUpgradeProgram(h_), ZEPL_OK);
    std::vector<int> progress;
    // Allows at most ten polls and stops at the first reading of 100 or more, so the recorded list
    // ends at 100.
    for (int poll = 0; poll < 10; ++poll) {
        int p = -1;
        ASSERT_EQ(ZEPL_GetUpgradeProgramProgress(h_, &p), ZEPL_OK);
        progress.push_back(p);
        if (p >= 100)
            break;
    }
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
    ASSERT_EQ(ZEPL_FinishUpgrade(h_), ZEPL_OK);

    cJSON *s = summary("upgrade");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(json_num(s, "received"), (long)payload.size());
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(s, "crc_ok")));
    cJSON_Delete(s);
    int chunks = 0;
    // Counts the upload requests camsim logged under code 0x4682: 200 * 1024 + 123 = 204923 bytes
    // make six full 32768-byte chunks plus an 8315-byte rest, which gives 7.
    auto requests = events("request");
    for (cJSON *e : requests)
        chunks += json_num(e, "code") == 0x4682;
    netlab::CamsimProcess::free_events(requests);
    EXPECT_EQ(chunks, 7) << "200 KiB + 123 bytes in 32 KiB chunks";
}

TEST_F(TcpTransfer, CameraRefusesAnUploadThatDoesNotMatchItsHeader)
{
    auto payload = payload_of(10000);
    // Flipping the lowest CRC bit makes the header disagree with the data. Each chunk is still
    // accepted, so only the finish step can refuse.
    auto header = firmware_header(payload, crc_of(payload) ^ 1);
    ASSERT_EQ(ZEPL_StartUpgrade(h_, header.data(), (int)header.size()), ZEPL_OK);
    ASSERT_EQ(ZEPL_StartUploadUpgradeData(h_), ZEPL_OK);
    ASSERT_EQ(upload(ZEPL_UploadUpgradeData, payload, 4096), ZEPL_OK);
    EXPECT_NE(ZEPL_FinishUploadUpgradeData(h_), ZEPL_OK);
    EXPECT_EQ(ZEPL_FinishUpgrade(h_), ZEPL_OK) << "abandoning is always possible";
    // Preset to a nonzero value so the test can see that the failing call wrote 0 into it.
    int progress = 7;
    EXPECT_NE(ZEPL_GetUpgradeProgramProgress(h_, &progress), ZEPL_OK) << "no upgrade runs";
    EXPECT_EQ(progress, 0) << "an error leaves the progress at 0";
}

TEST_F(TcpTransfer, ChunkLargerThanTheRingIsRefusedEveryTime)
{
    // Sent with no upgrade started; the same refusal three times in a row shows that a refused
    // chunk leaves nothing behind that changes the next result.
    std::vector<uint8_t> chunk(65536, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ZEPL_UploadUpgradeData(h_, chunk.data(), (int)chunk.size()), ZEPL_ERR_BUF_FULL);
    EXPECT_EQ(ZEPL_RebootDevice(h_), ZEPL_OK) << "the connection goes on";
}

TEST_F(TcpTransfer, ImportOfBothKinds)
{
    // Both imports run one after the other on the same connection. summary takes the last "import"
    // event, so each pass reads its own result.
    for (uint8_t kind : {1, 0}) {
        SCOPED_TRACE(kind ? "configuration" : "customisation");
        auto payload = payload_of(kind ? 5000 : 70000);
        auto header = import_header(payload, kind);
        // 64 is the size that import_header builds.
        ASSERT_EQ(ZEPL_StartImportFile(h_, header.data(), 64), ZEPL_OK);
        ASSERT_EQ(ZEPL_StartUploadFileData(h_), ZEPL_OK);
        ASSERT_EQ(upload(ZEPL_UploadFileData, payload, 4096), ZEPL_OK);
        ASSERT_EQ(ZEPL_FinishUploadFileData(h_), ZEPL_OK);
        ASSERT_EQ(ZEPL_FinishImportFile(h_), ZEPL_OK);
        cJSON *s = summary("import");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(json_num(s, "received"), (long)payload.size());
        EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(s, "crc_ok")));
        EXPECT_EQ(json_num(s, "kind"), kind);
        cJSON_Delete(s);
    }
}

} // namespace
