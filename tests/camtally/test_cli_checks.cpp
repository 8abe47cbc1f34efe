// camtally-cli's checks before sending, against camsim in private namespaces: one lab of
// five cameras (the fifth reports no second model) is shared by a table of runs, each
// checked for its exit status, its message and, from camsim's request log, whether anything
// reached a camera. A second lab holds cameras that share a serial number or a MAC.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "camsim_process.h"
#include "netlab.h"
#include "scenario_builder.h"

namespace {

// Identity fields given to each simulated camera of the first four. The second model is B2, the
// model the firmware built with camfile is made for.
const char *const kIdentity = R"("model": "IPC-2130", "model2": "B2", "version": "V01.09.45")";
// The same identity with an empty second model. CT00005 gets it, so an upgrade aimed at it must be
// refused unless forced.
const char *const kNoModel2 = R"("model": "IPC-2130", "model2": "", "version": "V01.09.45")";

// Result of one program run. The status stays -1 when the spawn fails or the process does not end
// with a normal exit, so such a run fails every case, since every table status is 0, 1 or 2.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// An empty piece is found in any text, which is how a "" in the tables means "not checked".
bool contains(const std::string &text, const std::string &piece) { return text.find(piece) != std::string::npos; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the string member named key, or an empty string when the member is missing or not a
// string. Such an event then matches none of the kinds sentCount counts.
std::string jsonText(const cJSON *object, const char *key)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : std::string();
}

// One lab with camsim, shared by the runs of a suite; the program runs in its pc namespace.
class SharedLab {
public:
    bool start(const netlab::ScenarioBuilder &cams, std::string *why)
    {
        const char *cli = std::getenv("CAMTALLY_CLI");
        if (!cli) {
            *why = "CAMTALLY_CLI is not set";
            return false;
        }
        cli_ = cli;
        lab_ = std::make_unique<netlab::Lab>(
            std::vector<netlab::Link>{{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
        if (!lab_->ok()) {
            *why = lab_->error();
            return false;
        }
        camsim_ = std::make_unique<netlab::CamsimProcess>();
        return camsim_->start(*lab_, cams.json(), why);
    }

    // The program with these arguments (and environment words NAME=VALUE), bounded.
    CliRun run(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
    {
        // Each run gets its own capture file numbered by runs_, so one case never reads an earlier
        // case's output. Standard error goes to the same name plus ".err".
        const std::string out = camsim_->dir() + "/run-" + std::to_string(++runs_) + ".txt";
        // env is the launcher, so the case's NAME=VALUE words set the environment of this run
        // only, before the shell starts.
        std::vector<std::string> argv = {"/usr/bin/env"};
        argv.insert(argv.end(), env.begin(), env.end());
        // The shell sends only standard error to the .err file, then exec replaces it with the
        // program, with cli_ as $0 and the words after it as "$@". Every run gets --interfaces pc0
        // and --window 1500 ahead of the case's own words.
        argv.insert(argv.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>'" + out + ".err'", cli_, "--interfaces",
                                 "pc0", "--window", "1500"});
        argv.insert(argv.end(), args.begin(), args.end());
        CliRun r;
        // A non-positive pid means the program never started. The run is then returned with status
        // -1 and empty texts.
        const pid_t pid = lab_->spawn(netlab::Side::Pc, argv, out);
        if (pid <= 0)
            return r;
        // stop_process gives a wait status. Anything but a normal exit, such as death by a signal,
        // maps to -1.
        const int status = netlab::stop_process(pid, 120000);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(out);
        r.err = readFile(out + ".err");
        return r;
    }

    // What reached the cameras beyond the search: LAN requests other than the search,
    // TCP connections and logins.
    int sentCount()
    {
        // The count covers every event since camsim started, not just this run, so callers compare
        // a count taken before a run with one taken after.
        int n = 0;
        auto all = camsim_->events();
        for (const cJSON *e : all) {
            const std::string event = jsonText(e, "event");
            const cJSON *code = cJSON_GetObjectItemCaseSensitive(e, "code");
            // Every run begins with a search, so counting requests with code 0x2000 would make
            // every case look as if it reached a camera. TCP accepts and logins are counted
            // whatever they carry.
            const bool search = cJSON_IsNumber(code) && code->valueint == 0x2000;
            // Each event adds 0 or 1 as the bool converts. For example, a run that searches,
            // connects once and logs in once raises the count by 2.
            n += (event == "request" && !search) || event == "accept" || event == "login";
        }
        // The events list returned by events() is released here once it has been counted.
        netlab::CamsimProcess::free_events(all);
        return n;
    }

    // Files the runs name as @KEY.
    std::map<std::string, std::string> files;
    std::string dir() const { return camsim_->dir(); }

private:
    std::string cli_;
    // Counter for capture file names, raised before use, so the first run writes run-1.txt.
    int runs_ = 0;
    std::unique_ptr<netlab::Lab> lab_;
    // Declared after lab_, so camsim is destroyed before the lab it runs in.
    std::unique_ptr<netlab::CamsimProcess> camsim_;
};

// Written in binary so the bytes land unchanged, including the lone non-UTF-8 byte of bad.json.
// The path is returned so it can be stored straight into files.
std::string writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// One run of the table: the program's words, its environment, and what must come of it.
struct CheckCase {
    const char *name;
    std::vector<std::string> args; // "@KEY" is replaced by the path of that file
    std::vector<std::string> env;
    // Must match the exit status exactly.
    int status;
    const char *err;   // on standard error ("" not checked)
    const char *out;   // on standard output ("" not checked)
    bool reachesCameras; // false: nothing may reach a camera; true: something must
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

// Only a whole word that starts with "@" and names a known key is replaced. A lone "@", or an
// unknown key such as "@rom" when no firmware was built, passes through unchanged. Example:
// {"upgrade", "@rom"} becomes {"upgrade", dir + "/good.rom"}.
std::vector<std::string> withFiles(const std::vector<std::string> &args, const std::map<std::string, std::string> &files)
{
    std::vector<std::string> out;
    for (const std::string &a : args)
        out.push_back(a.size() > 1 && a[0] == '@' && files.count(a.substr(1)) ? files.at(a.substr(1)) : a);
    return out;
}

void runCase(SharedLab &lab, const CheckCase &c)
{
    // Taken before the run because the lab is shared and its event log keeps growing over the
    // whole suite.
    const int sentBefore = lab.sentCount();
    const CliRun run = lab.run(withFiles(c.args, lab.files), c.env);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(contains(run.err, c.err)) << "standard error:\n" << run.err;
    EXPECT_TRUE(contains(run.out, c.out)) << "standard output:\n" << run.out;
    if (c.reachesCameras) {
        EXPECT_GT(lab.sentCount(), sentBefore) << "nothing reached a camera\n" << run.out << run.err;
    } else {
        EXPECT_EQ(lab.sentCount(), sentBefore) << "something reached a camera\n" << run.out << run.err;
    }
    // Neither the password stored in pw.txt nor the new password used by the apply user cases may
    // be echoed. The dry runs are expected to print password=******** instead.
    EXPECT_FALSE(contains(run.out + run.err, "583920")) << "a password appeared in the output";
    EXPECT_FALSE(contains(run.out + run.err, "s3cret-new")) << "a password appeared in the output";
}

// The five cameras: CT00001-CT00004 at 192.168.50.101-104 report the second model B2;
// CT00005 at .105 reports none.
class CliChecks : public ::testing::TestWithParam<CheckCase> {
public:
    // Runs once for all cases. If no network lab is available, a skip reason is recorded; if the
    // lab fails to start, a failure reason is recorded, and each test reports these rather than
    // setup failing. The input files are written into camsim's directory. The rom entry exists
    // only when CAMFILE is set and its firmware command succeeds.
    static void SetUpTestSuite()
    {
        std::string why;
        if (!netlab::Lab::available(&why)) {
            skip_ = why;
            return;
        }
        netlab::ScenarioBuilder cams;
        // This gives four cameras at .101 to .104 with kIdentity, then one camera at .105 without
        // a second model.
        cams.subnet("192.168.50", 101, 4, kIdentity).subnet("192.168.50", 105, 1, kNoModel2);
        lab_ = new SharedLab;
        if (!lab_->start(cams, &why)) {
            failed_ = why;
            return;
        }
        const std::string dir = lab_->dir();
        const char *camfile = std::getenv("CAMFILE");
        if (camfile && netlab::run_command({camfile, "firmware", "--model", "B2", "--random-bytes", "70000", "--out",
                                            dir + "/good.rom"}))
            lab_->files["rom"] = dir + "/good.rom";
        // The text alone is 1100000 bytes, more than the 1048576 of 1 MiB, so file_too_big must be
        // refused.
        lab_->files["big"] = writeFile(dir + "/big.json", "{\"channelText\":\"" + std::string(1100000, 'a') + "\"}");
        lab_->files["nul"] = writeFile(dir + "/nul.json", R"({"channelText":"cam\u0000era"})");
        // A lone 0xE9 followed by a quote is not a valid UTF-8 sequence.
        lab_->files["bad"] = writeFile(dir + "/bad.json", "{\"channelText\":\"caf\xe9\"}");
        // 1001 nested arrays, one more than the 1000 that the json_too_deep message names.
        lab_->files["deep"] = writeFile(dir + "/deep.json", "{\"channelText\":" + std::string(1001, '[') +
                                                               std::string(1001, ']') + "}");
        // The password file holds the password and a trailing newline, as a file written by hand
        // would.
        lab_->files["pw"] = writeFile(dir + "/pw.txt", "583920\n");
    }
    static void TearDownTestSuite()
    {
        delete lab_;
        lab_ = nullptr;
    }

protected:
    // Shared by every case of the suite. Earlier cases' requests stay in camsim's log, and a case
    // that changes a camera changes it for the cases after it.
    static SharedLab *lab_;
    static std::string skip_;
    static std::string failed_;
};

SharedLab *CliChecks::lab_ = nullptr;
std::string CliChecks::skip_;
std::string CliChecks::failed_;

TEST_P(CliChecks, RefusesOrActsAsTheCaseSays)
{
    // The skip check comes first: failed_ is only set when a lab was available.
    if (!skip_.empty())
        GTEST_SKIP() << skip_;
    ASSERT_TRUE(failed_.empty()) << failed_;
    const CheckCase &c = GetParam();
    // A case that uses @rom without the built firmware fails here, rather than handing the literal
    // word "@rom" to the program.
    for (const std::string &a : c.args)
        if (a == "@rom" && !lab_->files.count("rom"))
            GTEST_FAIL() << "camfile (CAMFILE) is needed";
    runCase(*lab_, c);
}

const std::string kGw = "gateway=192.168.50.1";

// The lambda turns each case name into the test name, so names must be unique and made of letters,
// digits and underscores. Worked range numbers: starting at .252 in a /24 leaves .252, .253 and
// .254, which is 3 addresses for 5 cameras. Starting at .150, the third camera, CT00003, gets
// .152. Only the two password cases may reach a camera.
INSTANTIATE_TEST_SUITE_P(
    Table, CliChecks,
    ::testing::Values(
        // Address conflicts: one static address for many cameras, a range that would wrap.
        CheckCase{"static_for_five", {"set-ip", "static", "192.168.50.200", kGw, "--all"}, {}, 2,
                  "set-ip static gives every target the same address, and 5 cameras are targeted", "", false},
        CheckCase{"range_short", {"set-ip", "range", "192.168.50.252", kGw, "--all"}, {}, 2,
                  "3 addresses are left up to 192.168.50.254, but 5 cameras are targeted", "", false},
        CheckCase{"range_start_255", {"set-ip", "range", "192.168.50.255", kGw, "--all"}, {}, 2,
                  "ending in .0 or .255", "", false},
        // Unusable addresses.
        CheckCase{"zero", {"set-ip", "static", "0.0.0.0", kGw, "--serial", "CT00001"}, {}, 2, "unspecified", "", false},
        CheckCase{"multicast", {"set-ip", "static", "239.255.255.250", kGw, "--serial", "CT00001"}, {}, 2,
                  "multicast", "", false},
        CheckCase{"broadcast", {"set-ip", "static", "255.255.255.255", kGw, "--serial", "CT00001"}, {}, 2,
                  "broadcast", "", false},
        CheckCase{"subnet_network", {"set-ip", "static", "192.168.50.0", kGw, "--serial", "CT00001"}, {}, 2,
                  "the network address of 192.168.50.0/24", "", false},
        CheckCase{"subnet_broadcast_25",
                  {"set-ip", "static", "192.168.50.127", "submask=255.255.255.128", kGw, "--serial", "CT00001"}, {},
                  2, "the broadcast address of 192.168.50.0/25", "", false},
        CheckCase{"mask_gaps", {"set-ip", "static", "192.168.50.20", "submask=255.0.255.0", kGw, "--serial", "CT00001"},
                  {}, 2, "not contiguous", "", false},
        CheckCase{"gateway_outside", {"set-ip", "static", "192.168.50.20", "--serial", "CT00001"}, {}, 2,
                  "gateway 192.168.0.1 is outside 192.168.50.0/24", "", false},
        CheckCase{"range_into_broadcast",
                  {"set-ip", "range", "192.168.50.125", "submask=255.255.255.128", kGw, "--all"}, {}, 2,
                  "192.168.50.127 is the broadcast address of 192.168.50.0/25", "", false},
        CheckCase{"address_in_use_warns",
                  {"set-ip", "static", "192.168.50.102", kGw, "--serial", "CT00001", "--dry-run"}, {}, 0,
                  "warning: CT00001 is to get 192.168.50.102, which CT00002 uses now", "address=192.168.50.102",
                  false},
        // apply user: the new password is explicit, the user name is the login in use.
        CheckCase{"user_without_password", {"apply", "user", "userName=admin", "--all"}, {}, 2,
                  "apply user needs the new password", "", false},
        CheckCase{"user_empty_password", {"apply", "user", "password=", "--all"}, {}, 2,
                  "apply user needs the new password", "", false},
        CheckCase{"user_name_is_the_login",
                  {"--user", "operator", "apply", "user", "password=s3cret-new", "--serial", "CT00001", "--dry-run"},
                  {}, 0, "", "userName=operator password=********", false},
        CheckCase{"user_password_from_environment", {"apply", "user", "--serial", "CT00001", "--dry-run"},
                  {"CAMTALLY_NEW_PASSWORD=s3cret-new"}, 0, "", "userName=admin password=********", false},
        // factory-test-mode is segment-wide.
        CheckCase{"factory_test_needs_all", {"factory-test-mode", "--serial", "CT00001"}, {}, 2,
                  "reaches every camera on the segment", "", false},
        // Cameras without a second model.
        CheckCase{"upgrade_no_model2", {"upgrade", "@rom", "--serial", "CT00005"}, {}, 2,
                  "CT00005 report no second model", "", false},
        CheckCase{"upgrade_dry_run_forced", {"upgrade", "@rom", "--serial", "CT00005", "--force", "--dry-run"}, {}, 0,
                  "", "chunk 32768 bytes", false},
        // Dry runs show every value, defaults included, and the address a range gives.
        CheckCase{"range_dry_run", {"set-ip", "range", "192.168.50.150", kGw, "--all", "--dry-run", "--format", "csv"},
                  {}, 0, "", "CT00003,192.168.50.103,net mode=range dhcp=0 address=192.168.50.152 "
                             "submask=255.255.255.0 gateway=192.168.50.1 dns=114.114.114.114",
                  false},
        CheckCase{"apply_dry_run_defaults", {"apply", "video", "codec=H.265", "--serial", "CT00002", "--dry-run"}, {},
                  0, "", "video mainResolution=", false},
        CheckCase{"dry_run_not_for_search", {"search", "--dry-run"}, {}, 2, "--dry-run is for the commands", "",
                  false},
        // --expect and --rounds.
        CheckCase{"expect_more", {"reboot", "--all", "--expect", "6"}, {}, 1,
                  "expected at least 6 cameras, the search found 5", "", false},
        CheckCase{"expect_met_rounds", {"search", "--expect", "5", "--rounds", "2", "--format", "csv"}, {}, 0, "",
                  "CT00005,192.168.50.105", false},
        // Passwords out of the process list.
        CheckCase{"password_file", {"--password-file", "@pw", "status", "--serial", "CT00001"}, {}, 0, "",
                  "ConnectSucceed", true},
        CheckCase{"password_environment", {"status", "--serial", "CT00001"}, {"CAMTALLY_PASSWORD=wrong"}, 1, "",
                  "AuthFail", true},
        // Text that is not what it should be is refused, not changed.
        CheckCase{"argument_not_utf8", {"apply", "osd", "channelText=caf\xe9", "--all"}, {}, 2, "not valid UTF-8", "",
                  false},
        CheckCase{"file_not_utf8", {"apply", "osd", "--file", "@bad", "--all"}, {}, 2, "not valid UTF-8", "", false},
        CheckCase{"file_too_big", {"apply", "osd", "--file", "@big", "--all"}, {}, 2, "larger than 1 MiB", "", false},
        CheckCase{"json_nul", {"apply", "osd", "--file", "@nul", "--all"}, {}, 2, "NUL character", "", false},
        CheckCase{"json_too_deep", {"apply", "osd", "--file", "@deep", "--all"}, {}, 2, "nested deeper than 1000",
                  "", false}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// Four cameras, two of which answer with one serial number, and two more that share a MAC.
class CliDuplicates : public ::testing::TestWithParam<CheckCase> {
public:
    // No input files are written for this suite. The subnet call gives CT00001 and CT00002 at .101
    // and .102. Then a second CT00002 answers from .103 with another MAC, and CT00009 at .104
    // reuses CT00001's MAC, as the expected messages spell out.
    static void SetUpTestSuite()
    {
        std::string why;
        if (!netlab::Lab::available(&why)) {
            skip_ = why;
            return;
        }
        netlab::ScenarioBuilder cams;
        cams.subnet("192.168.50", 101, 2, kIdentity)
            .camera({"CT00002", "00:1A:2B:00:00:77", "192.168.50.103", kIdentity})
            .camera({"CT00009", "00:1A:2B:00:00:01", "192.168.50.104", kIdentity});
        lab_ = new SharedLab;
        if (!lab_->start(cams, &why))
            failed_ = why;
    }
    static void TearDownTestSuite()
    {
        delete lab_;
        lab_ = nullptr;
    }

protected:
    static SharedLab *lab_;
    static std::string skip_;
    static std::string failed_;
};

SharedLab *CliDuplicates::lab_ = nullptr;
std::string CliDuplicates::skip_;
std::string CliDuplicates::failed_;

TEST_P(CliDuplicates, WarnsAndRefusesToActUnlessAllowed)
{
    if (!skip_.empty())
        GTEST_SKIP() << skip_;
    ASSERT_TRUE(failed_.empty()) << failed_;
    runCase(*lab_, GetParam());
}

// search only warns about each duplicate and exits 0. reboot and sync-time exit 1 and point to
// --allow-duplicates. With that flag the same sync-time must warn, succeed and reach a camera.
INSTANTIATE_TEST_SUITE_P(
    Table, CliDuplicates,
    ::testing::Values(
        CheckCase{"search_lists_both", {"search", "--format", "csv"}, {}, 0,
                  "serial CT00002 answers from 00:1A:2B:00:00:02 192.168.50.102 and 00:1A:2B:00:00:77 192.168.50.103",
                  "CT00002,192.168.50.103,00:1A:2B:00:00:77", false},
        CheckCase{"mac_twice", {"search"}, {}, 0, "MAC 00:1A:2B:00:00:01 answers from CT00001 at 192.168.50.101 and "
                                                  "CT00009 at 192.168.50.104", "", false},
        CheckCase{"reboot_refused", {"reboot", "--all"}, {}, 1, "--allow-duplicates", "", false},
        CheckCase{"reboot_of_a_duplicate_refused", {"sync-time", "--serial", "CT00002"}, {}, 1, "--allow-duplicates",
                  "", false},
        CheckCase{"allowed", {"sync-time", "--serial", "CT00002", "--allow-duplicates"}, {}, 0, "warning: serial CT00002",
                  "SyncTimeSuccess", true}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
