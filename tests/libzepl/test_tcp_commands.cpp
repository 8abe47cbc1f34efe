// Every command export puts its code, parameter and payload on the wire and returns the
// camera's result: one table, checked against camsim's log of what it received.
#include <functional>

#include "tcp_fixture.h"

namespace {

// One row per export: how to call it, the command code the camera must receive, the parameter
// carried with it, and the payload text expected on the wire.
struct CommandCase {
    const char *name;
    std::function<int(ZEPL_HANDLE)> call;
    int code;
    long param;
    const char *payload; // null: no payload
};

// The same JSON body goes to every setter; kBodyLen leaves out the terminating null, so the wire
// length is the text length.
const char kBody[] = R"({"LockDefault":true})";
const int kBodyLen = (int)sizeof kBody - 1;

// Adapts the exports that write answer text into a buffer, passing a 256-byte buffer whose size is
// given and returned through the pointer.
int text_call(int (*fn)(ZEPL_HANDLE, char *, int *), ZEPL_HANDLE h)
{
    char buf[256];
    int size = sizeof buf;
    return fn(h, buf, &size);
}

// Some exports choose their code by argument, e.g. ResetDevice with 0 sends 0x3A81 and with 1
// sends 0x3A82, while PtzControl sends its third argument as the parameter (128 for stop, 5 for
// the preset).
const CommandCase kCommands[] = {
    {"SetDeviceTime", [](ZEPL_HANDLE h) { return ZEPL_SetDeviceTime(h, kBody, kBodyLen); }, 0x3481, 0, kBody},
    {"SetSystem", [](ZEPL_HANDLE h) { return ZEPL_SetSystem(h, kBody, kBodyLen); }, 0x3480, 0, kBody},
    {"SetAudioEncoder", [](ZEPL_HANDLE h) { return ZEPL_SetAudioEncoder(h, kBody, kBodyLen); }, 0x3484, 0, kBody},
    {"SetVideoEncoder", [](ZEPL_HANDLE h) { return ZEPL_SetVideoEncoder(h, kBody, kBodyLen); }, 0x3485, 0, kBody},
    {"SetVideoColor", [](ZEPL_HANDLE h) { return ZEPL_SetVideoColor(h, kBody, kBodyLen); }, 0x3486, 0, kBody},
    {"SetVideoOSD", [](ZEPL_HANDLE h) { return ZEPL_SetVideoOSD(h, kBody, kBodyLen); }, 0x3487, 0, kBody},
    {"SetQWT", [](ZEPL_HANDLE h) { return ZEPL_SetQWT(h, kBody, kBodyLen); }, 0x3492, 0, kBody},
    {"SetLamp", [](ZEPL_HANDLE h) { return ZEPL_SetLamp(h, kBody, kBodyLen); }, 0x349A, 0, kBody},
    {"SetGB28181", [](ZEPL_HANDLE h) { return ZEPL_SetGB28181(h, kBody, kBodyLen); }, 0x349B, 0, kBody},
    {"SetDefaultUser", [](ZEPL_HANDLE h) { return ZEPL_SetDefaultUser(h, kBody, kBodyLen); }, 0x3684, 0, kBody},
    {"GetStorageDiskInfo", [](ZEPL_HANDLE h) { return text_call(ZEPL_GetStorageDiskInfo, h); }, 0x3880, 0, nullptr},
    {"FormatStorageDisk", ZEPL_FormatStorageDisk, 0x3881, 0, nullptr},
    {"RebootDevice", ZEPL_RebootDevice, 0x3A80, 0, nullptr},
    {"ResetSimple", [](ZEPL_HANDLE h) { return ZEPL_ResetDevice(h, 0); }, 0x3A81, 0, nullptr},
    {"ResetFull", [](ZEPL_HANDLE h) { return ZEPL_ResetDevice(h, 1); }, 0x3A82, 0, nullptr},
    {"PtzStop", [](ZEPL_HANDLE h) { return ZEPL_PtzControl(h, WQP_PTZ_STOP, 128, nullptr, 0, nullptr, nullptr); },
     0x3C80, 128, nullptr},
    {"PtzPresetSet",
     [](ZEPL_HANDLE h) {
         // The body's length leaves out the terminator and must match the expected payload in the
         // row below.
         const char body[] = R"({"ID":3,"Name":"p"})";
         return ZEPL_PtzControl(h, WQP_PTZ_PRESET_SET, 5, reinterpret_cast<const uint8_t *>(body),
                                (int)sizeof body - 1, nullptr, nullptr);
     },
     0x3C90, 5, R"({"ID":3,"Name":"p"})"},
    {"RequestVideoIFrame", [](ZEPL_HANDLE h) { return ZEPL_RequestVideoIFrame(h, 1); }, 0x4000, 1, nullptr},
    {"StartTalk", ZEPL_StartTalk, 0x4480, 0, nullptr},
    {"StopTalk", ZEPL_StopTalk, 0x4481, 0, nullptr},
    {"ClearCustomData", ZEPL_ClearCustomData, 0x4A00, 0, nullptr},
    {"FactoryTestSpeaker", ZEPL_FactoryTestSpeaker, 0x4C80, 0, nullptr},
    {"FactoryTestMic", ZEPL_FactoryTestMic, 0x4C81, 0, nullptr},
    {"FactoryTestIRCutOff", [](ZEPL_HANDLE h) { return ZEPL_FactoryTestIRCut(h, 0); }, 0x4C82, 0, nullptr},
    {"FactoryTestIRCutOn", [](ZEPL_HANDLE h) { return ZEPL_FactoryTestIRCut(h, 1); }, 0x4C83, 0, nullptr},
    {"FactoryTestLampOff", [](ZEPL_HANDLE h) { return ZEPL_FactoryTestLamp(h, 0); }, 0x4C84, 0, nullptr},
    {"FactoryTestLampOn", [](ZEPL_HANDLE h) { return ZEPL_FactoryTestLamp(h, 7); }, 0x4C85, 0, nullptr},
    {"FactoryTestAlarmIn", ZEPL_FactoryTestAlarmIn, 0x4C86, 0, nullptr},
    {"FactoryTestAlarmOut", ZEPL_FactoryTestAlarmOut, 0x4C87, 0, nullptr},
    {"FactoryTestWifiSignal", [](ZEPL_HANDLE h) { return text_call(ZEPL_FactoryTestWifiSignal, h); }, 0x4C88, 0,
     nullptr},
    {"FactoryTestWifiSpeed", ZEPL_FactoryTestWifiSpeed, 0x4C89, 0, nullptr},
    {"FactoryTestMultiSensor", ZEPL_FactoryTestMultiSensor, 0x4C8A, 0, nullptr},
    {"FactoryTest4GSignal", [](ZEPL_HANDLE h) { return text_call(ZEPL_FactoryTest4GSignal, h); }, 0x4C8B, 0,
     nullptr},
};

class TcpCommands : public TcpFixture {
protected:
    // camsim is told to answer 0x3A81 with result 160 and to drop 0x3A82 unanswered; the other
    // codes get the camera's normal answer.
    void SetUp() override
    {
        netlab::ScenarioBuilder cams;
        cams.subnet("192.168.50", 101, 1, camera_keys(2, R"("tcp_results": {"0x3A81": 160}, "tcp_drop": ["0x3A82"])"));
        start(cams);
        // start can skip the test, and then there is nothing to connect to.
        if (IsSkipped())
            return;
        int status = 0;
        h_ = connect(0, 2, "583920", &status);
        ASSERT_EQ(status, ZEPL_CONN_CONNECTED);
    }
    ZEPL_HANDLE h_ = nullptr;
};

TEST_F(TcpCommands, EveryExportPutsItsRequestOnTheWire)
{
    for (const auto &c : kCommands) {
        if (c.code == 0x3A81 || c.code == 0x3A82)
            continue; // the camera refuses or ignores these two: see below
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(h_), ZEPL_OK);
        cJSON *req = last_request(c.code);
        ASSERT_NE(req, nullptr) << "camsim saw no request";
        EXPECT_EQ(json_num(req, "param"), c.param);
        // The length on the wire must equal the payload's text length, or 0 when the row has no
        // payload.
        EXPECT_EQ(json_num(req, "length"), c.payload ? (long)strlen(c.payload) : 0);
        if (c.payload) {
            EXPECT_EQ(json_str(req, "payload"), c.payload);
        }
        // A token of all zeros marks a message that awaits no answer, as
        // RawAndTalkDataAwaitNoAnswer shows, so every command here must carry another token.
        EXPECT_NE(json_str(req, "token"), "0000000000000000") << "an answer is awaited";
        // Each request returned by last_request is deleted here once checked.
        cJSON_Delete(req);
    }
}

TEST_F(TcpCommands, CameraResultsAndMissingAnswers)
{
    // A non-zero result from the camera comes back unchanged, not folded into a generic error.
    EXPECT_EQ(ZEPL_ResetDevice(h_, 0), 160) << "the camera's own result code is passed through";
    EXPECT_TRUE(log_->contains("req 3a81 recv response 160"));
    auto start = std::chrono::steady_clock::now();
    // The dropped request returns NO_RESPONSE only after waiting, at least 4.9 s.
    EXPECT_EQ(ZEPL_ResetDevice(h_, 1), ZEPL_ERR_NO_RESPONSE);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
    EXPECT_TRUE(log_->contains("req 3a82 recv no response"));
}

TEST_F(TcpCommands, ArgumentChecksSendNothing)
{
    // Each call below fails its argument check: an empty body, a null time, a zero buffer size, a
    // null buffer or null data.
    EXPECT_EQ(ZEPL_SetVideoEncoder(h_, "", 0), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_SetDeviceTime(h_, nullptr, 5), ZEPL_ERR_PARAM);
    EXPECT_TRUE(log_->contains("time can not be null"));
    char buf[8];
    int size = 0;
    EXPECT_EQ(ZEPL_GetStorageDiskInfo(h_, buf, &size), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_FactoryTestWifiSignal(h_, nullptr, &size), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_SendTalkData(h_, nullptr, 0), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_StartUpgrade(h_, nullptr, 0), ZEPL_ERR_PARAM);
    // The 200 ms wait gives any wrongly sent request time to reach camsim before its log is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(last_request(0x3485), nullptr);
    EXPECT_EQ(last_request(0x3481), nullptr);
    EXPECT_EQ(last_request(0x3880), nullptr);
}

TEST_F(TcpCommands, AnswerTextIsCutToTheBufferWithTheFullSizeReturned)
{
    char full[512];
    int size = sizeof full;
    ASSERT_EQ(ZEPL_GetStorageDiskInfo(h_, full, &size), ZEPL_OK);
    std::string text(full);
    EXPECT_EQ(size, (int)text.size());
    EXPECT_NE(text.find("\"Disk\""), std::string::npos);

    char small[16];
    // Filling with 'x' lets the check see that a terminator was written: the result is the first
    // 15 characters plus a null, while the size returned is the full text length.
    memset(small, 'x', sizeof small);
    int small_size = sizeof small;
    ASSERT_EQ(ZEPL_GetStorageDiskInfo(h_, small, &small_size), ZEPL_OK);
    EXPECT_EQ(std::string(small), text.substr(0, 15));
    EXPECT_EQ(small_size, (int)text.size());

    char wifi[128];
    int wifi_size = sizeof wifi;
    ASSERT_EQ(ZEPL_FactoryTestWifiSignal(h_, wifi, &wifi_size), ZEPL_OK);
    EXPECT_NE(std::string(wifi).find("\"Quality\""), std::string::npos);
    char no_text[8] = "keep";
    int no_size = sizeof no_text;
    ASSERT_EQ(ZEPL_RequestVideoIFrame(h_, 0), ZEPL_OK);
    // The PTZ answer has no payload, so the buffer and its size must stay as given.
    ASSERT_EQ(ZEPL_PtzControl(h_, WQP_PTZ_UP, 128, nullptr, 0, no_text, &no_size), ZEPL_OK);
    EXPECT_STREQ(no_text, "keep") << "an answer without payload leaves the buffer alone";
    EXPECT_EQ(no_size, 8);
}

TEST_F(TcpCommands, RawAndTalkDataAwaitNoAnswer)
{
    const uint8_t bytes[] = {1, 2, 3};
    // SendMsg accepts null data with length 0 but refuses null data with a non-zero length.
    EXPECT_EQ(ZEPL_SendMsg(h_, bytes, 3), ZEPL_OK);
    EXPECT_EQ(ZEPL_SendMsg(h_, nullptr, 0), ZEPL_OK);
    EXPECT_EQ(ZEPL_SendMsg(h_, nullptr, 2), ZEPL_ERR_PARAM);
    EXPECT_EQ(ZEPL_SendTalkData(h_, bytes, 3), ZEPL_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no answer to wait for
    cJSON *raw = last_request(0x1900);
    cJSON *talk = last_request(0x1700);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(talk, nullptr);
    // Raw messages carry the all-zero token, since no answer is awaited for them.
    EXPECT_EQ(json_str(raw, "token"), "0000000000000000");
    EXPECT_EQ(json_num(talk, "length"), 3);
    cJSON_Delete(raw);
    cJSON_Delete(talk);
}

} // namespace
