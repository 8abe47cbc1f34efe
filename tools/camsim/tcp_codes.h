// Message codes the cameras' TCP side sends or treats specially.
#pragma once

#include <cstdint>

namespace camsim::code {

constexpr uint16_t kVideoFrame = 0x1000;
constexpr uint16_t kAudioFrame = 0x1100;
constexpr uint16_t kEncoderReport = 0x1200;
constexpr uint16_t kTalkData = 0x1700;
constexpr uint16_t kRawMessage = 0x1900;
constexpr uint16_t kSetDefaultUser = 0x3684;
constexpr uint16_t kStorageInfo = 0x3880;
constexpr uint16_t kFormatStorage = 0x3881;
constexpr uint16_t kFormatProgress = 0x3982;
constexpr uint16_t kReboot = 0x3A80;
constexpr uint16_t kResetSimple = 0x3A81;
constexpr uint16_t kResetFull = 0x3A82;
constexpr uint16_t kRequestIFrame = 0x4000;
constexpr uint16_t kUpgradeBase = 0x4680;
constexpr uint16_t kImportBase = 0x4880;
constexpr uint16_t kWifiSignal = 0x4C88;
constexpr uint16_t k4gSignal = 0x4C8B;
constexpr uint16_t kEvent = 0x4E80;

// Requests of these classes are answered; other classes carry media or
// notifications the camera does not answer.
constexpr uint8_t kFirstAnsweredClass = 0x30;
constexpr uint8_t kLastAnsweredClass = 0x7F;

inline uint8_t class_of(uint16_t code) { return static_cast<uint8_t>(code >> 8); }

} // namespace camsim::code
