// File checks of firmware, configuration and customisation files, the CRC-32 and scrambling
// they rest on, the model match and the version rules of transfers. Test files are laid out
// here from the field offsets of the file formats, with zlib's CRC-32, independently of the
// library's own layout code; the camfile cases run the real tool.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "crc32.h"
#include "filecheck.h"
#include "fileimage.h"
#include "qt_log_capture.h"
#include "scramble.h"
#include "transferrules.h"

namespace {

using lxzepl::FileKind;
using Bytes = std::vector<uint8_t>;

// zlib's crc32 started from 0: the reference that both the test files and the library's own CRC
// are checked against.
uint32_t zcrc(const uint8_t *data, size_t size)
{
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// Reads four bytes at offset at as a little-endian value. It is the inverse of put32.
uint32_t le32(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Writes v little-endian, low byte first, at offset at.
void put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// Zero-fills the whole field, then copies at most width bytes. A text exactly width long is stored
// with no terminator, as the 16-character model case uses.
void putText(Bytes &b, size_t at, size_t width, const char *text)
{
    std::memset(&b[at], 0, width);
    std::memcpy(&b[at], text, std::min(std::strlen(text), width));
}

// The same seed always gives the same bytes; each byte is the low 8 bits of one mt19937 output.
Bytes randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes b(size);
    for (auto &x : b)
        x = uint8_t(gen());
    return b;
}

bool isFirmware(FileKind k) { return k == FileKind::Firmware; }
// The field map of the file formats. A firmware header is 544 bytes and a configuration or
// customisation header is 64; the flag sits at 32 in every kind, and the other offsets depend only
// on firmware versus the rest.
size_t headerSize(FileKind k) { return isFirmware(k) ? 544 : 64; }
size_t flagAt(FileKind) { return 32; }
size_t lengthAt(FileKind k) { return isFirmware(k) ? 60 : 36; }
size_t payloadCrcAt(FileKind k) { return isFirmware(k) ? 64 : 40; }
size_t modelAt(FileKind k) { return isFirmware(k) ? 36 : 12; }
const char *word(FileKind k)
{
    return isFirmware(k) ? "firmware" : k == FileKind::Config ? "config" : "custom";
}

// File CRC at offset 4 over offset 8 to the end.
void sealCrc(Bytes &f) { put32(f, 4, zcrc(f.data() + 8, f.size() - 8)); }

// The checks pass with this value, and GoodFile expects the image header to carry the payload's
// real CRC in its place.
constexpr uint32_t kStoredPayloadCrc = 0x12345678; // deliberately not the payload's CRC

// Builds a complete file: magic at 0, type at 8, firmware text and partition, value 3 at 28, flag,
// model, length, the stored CRC, then the payload, scrambled when the flag says so. The file CRC
// covers offset 8 to the end, so it is sealed last; any later edit must be resealed or it fails
// the CRC check.
Bytes makeFile(FileKind kind, const Bytes &plain, bool scrambled, const char *model = "IPC-M1")
{
    Bytes f(headerSize(kind), 0);
    put32(f, 0, isFirmware(kind) ? 0x48465548 : 0x48544348);
    put32(f, 8, 0xA0000001);
    if (isFirmware(kind)) {
        putText(f, 12, 16, "build-7");
        putText(f, 52, 8, "appfs");
        // These bytes lie inside the sealed range, so changing one without resealing is a CRC
        // failure (fw_reserved_changed).
        for (size_t i = 68; i < 544; ++i)
            f[i] = uint8_t(i); // reserved bytes travel unchanged
    } else {
        f[44] = 0x5A; // kind byte: whatever the file says, the check decides
    }
    put32(f, 28, 3);
    put32(f, flagAt(kind), scrambled ? 1 : 0);
    putText(f, modelAt(kind), 16, model);
    put32(f, lengthAt(kind), uint32_t(plain.size()));
    put32(f, payloadCrcAt(kind), kStoredPayloadCrc);
    Bytes payload = plain;
    if (scrambled)
        lxzepl::scramblePayload(payload.data(), payload.size());
    f.insert(f.end(), payload.begin(), payload.end());
    sealCrc(f);
    return f;
}

class FileCheckTest : public ::testing::Test {
protected:
    QString write(const Bytes &bytes, const char *name = "file.bin")
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    LXt_Error check(FileKind kind, const Bytes &bytes)
    {
        return lxzepl::checkFile(kind, write(bytes));
    }
    // Matches a whole captured line exactly; a partial match does not count.
    static bool logged(const QString &line) { return QtLogCapture::all().contains(line); }

    QTemporaryDir dir_;
    QtLogCapture log_;
};

// Sizes include 0 and lengths around 8, 16, 256 and 4096. The second half of each check shows that
// passing ~first as the start value continues a CRC over split data, giving the same value as one
// pass.
TEST(Crc32, MatchesZlibOnRandomBuffersAndContinues)
{
    const size_t sizes[] = {0, 1, 2, 7, 8, 15, 16, 17, 255, 256, 1023, 4097, 65539};
    uint32_t seed = 1;
    for (size_t size : sizes) {
        const Bytes b = randomBytes(size, seed++);
        SCOPED_TRACE(size);
        EXPECT_EQ(lxzepl::crc32(lxzepl::kCrc32Preset, b.data(), size), zcrc(b.data(), size));
        const size_t half = size / 2;
        const uint32_t first = lxzepl::crc32(lxzepl::kCrc32Preset, b.data(), half);
        EXPECT_EQ(lxzepl::crc32(~first, b.data() + half, size - half), zcrc(b.data(), size));
    }
}

// Scrambling 48 zero bytes exposes the key stream itself. That stream must be non-zero and repeat
// every 16 bytes; scrambling any buffer must be a plain XOR with it, and a second pass must undo
// the first.
TEST(Scramble, XorsWithASixteenBytePeriodicKeyAndIsItsOwnInverse)
{
    Bytes stream(48, 0);
    lxzepl::scramblePayload(stream.data(), stream.size());
    EXPECT_NE(stream, Bytes(48, 0));
    for (size_t i = 16; i < stream.size(); ++i)
        EXPECT_EQ(stream[i], stream[i - 16]) << i;

    const Bytes plain = randomBytes(48, 9);
    Bytes b = plain;
    lxzepl::scramblePayload(b.data(), b.size());
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i], plain[i] ^ stream[i]) << i;
    lxzepl::scramblePayload(b.data(), b.size());
    EXPECT_EQ(b, plain);
}

// One accepted file: its kind, the payload length before scrambling, and the header flag.
struct GoodCase {
    FileKind kind;
    size_t payloadSize;
    bool scrambled;
};

void PrintTo(const GoodCase &c, std::ostream *os)
{
    *os << word(c.kind) << " payload " << c.payloadSize << (c.scrambled ? " scrambled" : " plain");
}

class GoodFile : public FileCheckTest, public ::testing::WithParamInterface<GoodCase> {};

// A good file becomes an image of the same total size, holding the unscrambled payload. For
// example, a 17-byte config payload gives a 64 + 17 = 81-byte file and an 81-byte image.
TEST_P(GoodFile, BecomesTheImageAsSentToTheCamera)
{
    const GoodCase c = GetParam();
    const Bytes plain = randomBytes(c.payloadSize, uint32_t(c.payloadSize));
    const Bytes file = makeFile(c.kind, plain, c.scrambled);
    ASSERT_EQ(check(c.kind, file), LXt_Success);

    const auto image = lxzepl::currentFileImage(c.kind);
    ASSERT_TRUE(image);
    const size_t h = headerSize(c.kind);
    ASSERT_EQ(image->bytes.size(), file.size());
    EXPECT_EQ(Bytes(image->payload(), image->payload() + image->payloadSize()), plain);

    // The header sent: the file's header with exactly three changes.
    Bytes expected(file.begin(), file.begin() + long(h));
    // The three changes: the flag is cleared, the stored payload CRC is replaced by the CRC of the
    // plain payload, and, for non-firmware files, byte 44 becomes 1 for Config and 0 for Custom,
    // whatever the file held.
    put32(expected, flagAt(c.kind), 0);
    const uint32_t plainCrc = zcrc(plain.data(), plain.size());
    put32(expected, payloadCrcAt(c.kind), plainCrc);
    if (!isFirmware(c.kind))
        expected[44] = c.kind == FileKind::Config ? 1 : 0;
    EXPECT_EQ(Bytes(image->header(), image->header() + h), expected);

    // For configuration and customisation files the check also logs the model, the stored CRC
    // (crc-1) and the computed one (crc-2).
    if (!isFirmware(c.kind)) {
        const QString w = QString::fromLatin1(word(c.kind));
        EXPECT_TRUE(logged(w + " for IPC-M1"));
        EXPECT_TRUE(logged(w + QString::asprintf(" crc-1 0x%x", kStoredPayloadCrc)));
        EXPECT_TRUE(logged(w + QString::asprintf(" crc-2 0x%x", plainCrc)));
    }
}

// Payload sizes fall both on and off the 16-byte key period. The single plain case is a
// configuration file.
INSTANTIATE_TEST_SUITE_P(Files, GoodFile,
                         ::testing::Values(GoodCase{FileKind::Firmware, 1, true},
                                           GoodCase{FileKind::Firmware, 5000, true},
                                           GoodCase{FileKind::Config, 17, true},
                                           // flag 0: accepted and kept as stored
                                           GoodCase{FileKind::Config, 4096, false},
                                           GoodCase{FileKind::Custom, 16, true},
                                           GoodCase{FileKind::Custom, 33, true}));

struct BadCase {
    const char *name;
    FileKind kind;
    std::function<void(Bytes &)> spoil;
    // Without a reseal the file CRC no longer matches, so the case tests the CRC check or a check
    // that comes before it.
    bool reseal; // recompute the file CRC after spoiling, so only the spoiled field is wrong
    const char *log;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class BadFile : public FileCheckTest, public ::testing::WithParamInterface<BadCase> {};

// A good file of the same kind is checked first, so an image exists. The failed check must then
// leave currentFileImage empty as well as log its line.
TEST_P(BadFile, IsRefusedWithItsLogLineAndLeavesNoImage)
{
    const BadCase &c = GetParam();
    ASSERT_EQ(check(c.kind, makeFile(c.kind, randomBytes(100, 5), true)), LXt_Success);
    Bytes file = makeFile(c.kind, randomBytes(100, 5), true);
    c.spoil(file);
    if (c.reseal)
        sealCrc(file);
    EXPECT_EQ(check(c.kind, file), LXt_Failed);
    EXPECT_TRUE(logged(QString::fromLatin1(c.log)))
        << QtLogCapture::all().join('|').toStdString();
    EXPECT_FALSE(lxzepl::currentFileImage(c.kind));
}

// Captured lines are compared whole, so the trailing newline is part of the expected text.
const char *const kInvalid = "file header is invalid\n";
// set32, text, grow and cut build the spoil functions used by the table below.
auto set32(size_t at, uint32_t v) { return [=](Bytes &f) { put32(f, at, v); }; }
auto text(size_t at, size_t width, const char *t)
{
    return [=](Bytes &f) { putText(f, at, width, t); };
}
auto grow(size_t n) { return [=](Bytes &f) { f.insert(f.end(), n, 0); }; }
auto cut(size_t size) { return [=](Bytes &f) { f.resize(size); }; }
// Flips the top bit of payload byte 50; the payloads built here are 100 bytes, so this is inside
// the payload.
auto flipPayload(size_t h) { return [=](Bytes &f) { f[h + 50] ^= 0x80; }; }
// Flips bit 16 of the stored file CRC, so it is wrong but non-zero.
auto wrongCrc() { return [](Bytes &f) { put32(f, 4, le32(f, 4) ^ 0x00010000); }; }

// Short names for the three kinds, used throughout the tables below.
const FileKind FW = FileKind::Firmware, CFG = FileKind::Config, CUS = FileKind::Custom;

// A zero file CRC is refused as an invalid header rather than as a CRC failure. The partition must
// match exactly and case-sensitively. cut(544 + 99) drops one payload byte, while cut(543) leaves
// the header itself one byte short.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    ::testing::Values(
        BadCase{"fw_magic", FW, set32(0, 0x48544348), true, kInvalid},
        BadCase{"fw_crc_zero", FW, set32(4, 0), false, kInvalid},
        BadCase{"fw_nvr_type", FW, set32(8, 0xA0000002), true, kInvalid},
        BadCase{"fw_text_empty", FW, text(12, 16, ""), true, kInvalid},
        BadCase{"fw_value_zero", FW, set32(28, 0), true, kInvalid},
        BadCase{"fw_flag_zero", FW, set32(32, 0), true, kInvalid},
        BadCase{"fw_model_empty", FW, text(36, 16, ""), true, kInvalid},
        BadCase{"fw_partition_longer", FW, text(52, 8, "appfs2"), true, kInvalid},
        BadCase{"fw_partition_prefix", FW, text(52, 8, "app"), true, kInvalid},
        BadCase{"fw_partition_case", FW, text(52, 8, "APPFS"), true, kInvalid},
        BadCase{"fw_length_zero", FW, set32(60, 0), true, kInvalid},
        BadCase{"fw_one_byte_long", FW, grow(1), true, kInvalid},
        BadCase{"fw_one_byte_short", FW, cut(544 + 99), true, kInvalid},
        BadCase{"fw_short_header", FW, cut(543), false, "read firmware header failed"},
        BadCase{"fw_wrong_crc", FW, wrongCrc(), false, "firmware crc check failed"},
        BadCase{"fw_payload_changed", FW, flipPayload(544), false, "firmware crc check failed"},
        BadCase{"fw_reserved_changed", FW, [](Bytes &f) { f[300] ^= 1; }, false,
                "firmware crc check failed"},
        BadCase{"cfg_firmware_magic", CFG, set32(0, 0x48465548), true, kInvalid},
        BadCase{"cfg_crc_zero", CFG, set32(4, 0), false, kInvalid},
        BadCase{"cfg_nvr_type", CFG, set32(8, 0xA0000002), true, kInvalid},
        BadCase{"cfg_model_empty", CFG, text(12, 16, ""), true, kInvalid},
        BadCase{"cfg_value_zero", CFG, set32(28, 0), true, kInvalid},
        BadCase{"cfg_length_zero", CFG, set32(36, 0), true, kInvalid},
        BadCase{"cfg_one_byte_long", CFG, grow(1), true, kInvalid},
        BadCase{"cfg_short_header", CFG, cut(63), false, "read config header failed"},
        BadCase{"cfg_wrong_crc", CFG, wrongCrc(), false, "config crc check failed"},
        BadCase{"cus_flag_zero", CUS, set32(32, 0), true, kInvalid},
        BadCase{"cus_magic", CUS, set32(0, 0), true, kInvalid},
        BadCase{"cus_one_byte_long", CUS, grow(1), true, kInvalid},
        BadCase{"cus_payload_changed", CUS, flipPayload(64), false, "custom crc check failed"}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// Every kind's open failure is logged as "open <kind word> <path> failed".
TEST_F(FileCheckTest, MissingFileIsLoggedWithItsPath)
{
    for (FileKind kind : {FW, CFG, CUS}) {
        const QString path = dir_.filePath(QStringLiteral("absent.bin"));
        EXPECT_EQ(lxzepl::checkFile(kind, path), LXt_Failed);
        const QString line = QStringLiteral("open %1 %2 failed").arg(word(kind), path);
        EXPECT_TRUE(logged(line));
    }
}

// The 8-byte field is filled with 'Z' before each name and its terminator are copied in. For
// example "flash" takes six bytes and leaves two 'Z's, and it must still be accepted.
TEST_F(FileCheckTest, EveryPartitionNameIsAcceptedWhateverFollowsItsTerminator)
{
    for (const char *name : {"uboot", "kernel", "rootfs", "appfs", "flash"}) {
        Bytes file = makeFile(FW, {1, 2, 3}, true);
        std::memset(&file[52], 'Z', 8);
        std::memcpy(&file[52], name, std::strlen(name) + 1);
        sealCrc(file);
        EXPECT_EQ(check(FW, file), LXt_Success) << name;
    }
}

// The image taken after the first check keeps its 3000-byte payload after a second successful
// check and after a failed one.
TEST_F(FileCheckTest, SnapshotOutlivesLaterChecks)
{
    const Bytes first = randomBytes(3000, 1);
    ASSERT_EQ(check(FW, makeFile(FW, first, true)), LXt_Success);
    const auto held = lxzepl::currentFileImage(FW);
    ASSERT_EQ(check(FW, makeFile(FW, randomBytes(10, 2), true)), LXt_Success);
    EXPECT_EQ(check(FW, Bytes(10, 0)), LXt_Failed);
    EXPECT_EQ(Bytes(held->payload(), held->payload() + held->payloadSize()), first);
}

struct MatchCase {
    const char *secondModel;
    bool matches;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << (c.secondModel ? c.secondModel : "(null)");
}

class ModelMatch : public FileCheckTest, public ::testing::WithParamInterface<MatchCase> {};

// The same model test is run for each kind, each time against a freshly checked file for model
// IPC-M1.
TEST_P(ModelMatch, ComparesTheSecondModelWithTheCheckedFile)
{
    for (FileKind kind : {FW, CFG, CUS}) {
        ASSERT_EQ(check(kind, makeFile(kind, {7, 7}, true, "IPC-M1")), LXt_Success);
        EXPECT_EQ(lxzepl::isFileModelMatched(kind, GetParam().secondModel), GetParam().matches)
            << word(kind);
    }
}

// An empty or null second model matches. Otherwise the comparison is exact: case, a missing
// character and a trailing space all fail.
INSTANTIATE_TEST_SUITE_P(Models, ModelMatch,
                         ::testing::Values(MatchCase{"", true}, MatchCase{nullptr, true},
                                           MatchCase{"IPC-M1", true}, MatchCase{"IPC-M2", false},
                                           MatchCase{"ipc-m1", false}, MatchCase{"IPC-M", false},
                                           MatchCase{"IPC-M1 ", false}));

// Each kind is matched against its own latest image. The customisation check fails, so that kind
// has no image; a real model then does not match, but an empty one still does.
TEST_F(FileCheckTest, ModelMatchUsesEachKindsOwnImage)
{
    ASSERT_EQ(check(FW, makeFile(FW, {1}, true, "ABCDEFGHIJKLMNOP")), LXt_Success);
    ASSERT_EQ(check(CFG, makeFile(CFG, {1}, true, "CFG-ONLY")), LXt_Success);
    EXPECT_EQ(check(CUS, Bytes(10, 0)), LXt_Failed);
    EXPECT_TRUE(lxzepl::isFileModelMatched(FW, "ABCDEFGHIJKLMNOP")); // 16 bytes, no terminator
    EXPECT_FALSE(lxzepl::isFileModelMatched(FW, "CFG-ONLY"));
    EXPECT_TRUE(lxzepl::isFileModelMatched(CFG, "CFG-ONLY"));
    EXPECT_FALSE(lxzepl::isFileModelMatched(CUS, "CFG-ONLY")); // no custom image
    EXPECT_TRUE(lxzepl::isFileModelMatched(CUS, ""));
}

struct VersionCase {
    const char *version;
    int chunk;
    bool reboot;
};

void PrintTo(const VersionCase &c, std::ostream *os) { *os << (c.version ? c.version : "(null)"); }

class VersionRules : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRules, ChunkSizeAndRebootFollowTheVersion)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(lxzepl::transferChunkSize(c.version), c.chunk);
    EXPECT_EQ(lxzepl::upgradeFailureNeedsReboot(c.version), c.reboot);
}

// Chunks are 32768 from V01.06.57 upward and 4096 below. A reboot is needed up to V01.06.27 and
// not from V01.06.28. Leading zeros are optional and a fourth part is ignored. A two-part version,
// a lowercase 'v', an empty string and null all give 4096 with a reboot, while an oversized major
// number still counts as new.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionRules,
    ::testing::Values(VersionCase{"V01.06.56", 4096, false}, VersionCase{"V01.06.57", 32768, false},
                      VersionCase{"V01.06.27", 4096, true}, VersionCase{"V01.06.28", 4096, false},
                      VersionCase{"V1.6.57", 32768, false}, VersionCase{"V1.6.27", 4096, true},
                      VersionCase{"V01.05.99", 4096, true}, VersionCase{"V01.07.00", 32768, false},
                      VersionCase{"V02.00.00", 32768, false}, VersionCase{"V100.0.0", 32768, false},
                      VersionCase{"V01.06", 4096, true}, VersionCase{"V01.06.57.9", 32768, false},
                      VersionCase{"v01.06.57", 4096, true}, VersionCase{"", 4096, true},
                      VersionCase{nullptr, 4096, true},
                      VersionCase{"V99999999999.0.0", 32768, false}));

#ifdef CAMFILE_PATH

// Runs camfile to its end; the exit code, or -1 when it crashed or hung.
int runCamfile(const QStringList &args, QByteArray *errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(CAMFILE_PATH), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (errors)
        *errors = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct CamfileCase {
    const char *name;
    FileKind kind;
    QStringList args;
    LXt_Error result;
    const char *log;     // on failure
    bool payloadIntact;  // on success: the image holds the payload given to camfile
};

void PrintTo(const CamfileCase &c, std::ostream *os) { *os << c.name; }

class Camfile : public FileCheckTest, public ::testing::WithParamInterface<CamfileCase> {};

// The tool must exit 0 even for the corrupt variants; only the check decides. The extra case
// arguments follow the base kind, model, output and payload arguments.
TEST_P(Camfile, WritesFilesTheCheckJudgesAsIntended)
{
    const CamfileCase &c = GetParam();
    const Bytes plain = randomBytes(777, 4);
    const QString out = dir_.filePath(QStringLiteral("made.file"));
    QStringList args = {QString::fromLatin1(word(c.kind)), "--model", "IPC-M1", "--out", out,
                        "--payload", write(plain, "payload.bin")};
    ASSERT_EQ(runCamfile(args + c.args), 0);
    ASSERT_EQ(lxzepl::checkFile(c.kind, out), c.result);
    if (c.result != LXt_Success) {
        EXPECT_TRUE(logged(QString::fromLatin1(c.log)));
        return;
    }
    const auto image = lxzepl::currentFileImage(c.kind);
    // For cfg_flag the check passes, but the image holds bytes that differ from the given payload.
    EXPECT_EQ(Bytes(image->payload(), image->payload() + image->payloadSize()) == plain,
              c.payloadIntact);
    EXPECT_TRUE(lxzepl::isFileModelMatched(c.kind, "IPC-M1"));
}

// With a cleared flag, a customisation or firmware file is refused as invalid, while a
// configuration file is accepted. This agrees with the BadFile rows and the plain GoodFile case.
INSTANTIATE_TEST_SUITE_P(
    Tool, Camfile,
    ::testing::Values(
        CamfileCase{"fw", FW, {}, LXt_Success, "", true},
        CamfileCase{"fw_kernel", FW, {"--partition", "kernel", "--text", "t", "--value", "9"},
                    LXt_Success, "", true},
        CamfileCase{"cfg", CFG, {}, LXt_Success, "", true},
        CamfileCase{"cfg_plain", CFG, {"--plain"}, LXt_Success, "", true},
        CamfileCase{"cus", CUS, {}, LXt_Success, "", true},
        // A configuration flagged plain but stored scrambled passes and carries the wrong bytes.
        CamfileCase{"cfg_flag", CFG, {"--corrupt", "scramble-flag"}, LXt_Success, "", false},
        CamfileCase{"cus_flag", CUS, {"--corrupt", "scramble-flag"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_flag", FW, {"--corrupt", "scramble-flag"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_magic", FW, {"--corrupt", "magic"}, LXt_Failed, kInvalid, false},
        CamfileCase{"cfg_crc_zero", CFG, {"--corrupt", "crc-zero"}, LXt_Failed, kInvalid, false},
        CamfileCase{"cfg_type", CFG, {"--corrupt", "device-type"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_text", FW, {"--corrupt", "text-empty"}, LXt_Failed, kInvalid, false},
        CamfileCase{"cus_value", CUS, {"--corrupt", "value-zero"}, LXt_Failed, kInvalid, false},
        CamfileCase{"cus_model", CUS, {"--corrupt", "model-empty"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_partition", FW, {"--corrupt", "partition"}, LXt_Failed, kInvalid, false},
        CamfileCase{"cfg_length", CFG, {"--corrupt", "length-zero"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_size", FW, {"--corrupt", "size"}, LXt_Failed, kInvalid, false},
        CamfileCase{"fw_crc", FW, {"--corrupt", "crc"}, LXt_Failed, "firmware crc check failed",
                    false},
        CamfileCase{"cus_payload", CUS, {"--corrupt", "payload"}, LXt_Failed,
                    "custom crc check failed", false},
        CamfileCase{"cfg_short", CFG, {"--corrupt", "short-header"}, LXt_Failed,
                    "read config header failed", false}),
    [](const ::testing::TestParamInfo<CamfileCase> &info) { return std::string(info.param.name); });

// The same seed gives identical files and another seed gives different ones. Each file is a
// 544-byte firmware header plus 5000 payload bytes, 5544 in all, and the seed-8 file passes the
// check.
TEST_F(FileCheckTest, CamfileRandomPayloadsFollowTheSeed)
{
    const auto make = [this](const char *name, const char *seed) {
        const QString out = dir_.filePath(QString::fromLatin1(name));
        EXPECT_EQ(runCamfile({"firmware", "--model", "M", "--out", out, "--random-bytes", "5000",
                              "--seed", seed}),
                  0);
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray a = make("a.rom", "7"), b = make("b.rom", "7"), c = make("c.rom", "8");
    EXPECT_EQ(a.size(), 544 + 5000);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(lxzepl::checkFile(FW, dir_.filePath("c.rom")), LXt_Success);
}

// Each bad usage must exit with 2, write something to standard error and leave no output file.
TEST_F(FileCheckTest, CamfileRefusesBadUsageWithExitTwo)
{
    const QString out = dir_.filePath(QStringLiteral("never.file"));
    const QString payload = write({1, 2, 3}, "p.bin");
    const QStringList base = {"--model", "M", "--out", out};
    // Among them: a 16-character model (the library matches one, see
    // ModelMatchUsesEachKindsOwnImage), a 9-character partition, --plain for firmware or custom, a
    // partition fault on a configuration file, and both payload sources at once.
    const QList<QStringList> cases = {
        {},
        {"rom", "--model", "M", "--out", out},
        {"firmware", "--out", out},
        {"firmware", "--model", "M"},
        QStringList{"firmware"} + base + QStringList{"--plain"},
        QStringList{"custom"} + base + QStringList{"--plain"},
        QStringList{"config"} + base + QStringList{"--corrupt", "partition"},
        QStringList{"firmware"} + base + QStringList{"--corrupt", "nothing"},
        QStringList{"firmware"} + base + QStringList{"--random-bytes", "0"},
        QStringList{"firmware"} + base + QStringList{"--random-bytes", "-5"},
        QStringList{"firmware"} + base + QStringList{"--value", "0"},
        QStringList{"firmware"} + base + QStringList{"--seed"},
        QStringList{"firmware"} + base + QStringList{"--colour", "red"},
        QStringList{"firmware", "--model", "SIXTEEN-CHARS-XX", "--out", out},
        QStringList{"firmware"} + base + QStringList{"--partition", "verylongx"},
        QStringList{"firmware"} + base + QStringList{"--payload", payload, "--random-bytes", "9"},
        QStringList{"firmware"} + base + QStringList{"--payload", dir_.filePath("absent")},
    };
    for (const QStringList &args : cases) {
        QByteArray errors;
        EXPECT_EQ(runCamfile(args, &errors), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(errors.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(out)) << args.join(' ').toStdString();
    }
}

#endif // CAMFILE_PATH

} // namespace
