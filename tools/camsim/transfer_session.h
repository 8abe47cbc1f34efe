// One connection's firmware upgrade or file import: the steps' order, the
// descriptor's checks, the running size and CRC-32 of the uploaded data and
// the failure points the scenario sets.
#pragma once

#include "fault_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsim {

enum class TransferKind { Upgrade, Import };

// Results a camera gives when the steps come in the wrong order.
constexpr uint16_t kResultOutOfOrder = 150;

class TransferSession {
public:
    TransferSession(TransferKind kind, uint16_t verify_result, uint32_t burn_step,
                    const TransferFaults& faults);

    // True for the codes of this kind's steps (0x4680-0x4686 or 0x4880-0x4884).
    bool handles(uint16_t code) const;

    struct Outcome {
        uint16_t result = 100;
        uint32_t param = 0;    // burn progress on 0x4685
        const char* stage = ""; // "start", "verify", "end", "failed": a summary line is due
        std::string problem;    // why the camera refused, for the log
        // Set when a failure point fires; the step then changes nothing.
        FaultAction fault = FaultAction::None;
        const char* fault_key = ""; // the scenario key that set it
        bool completed = false;     // an end step closed an upgrade whose burn reached 100
    };
    // Runs one step. `chunk_crc` is the CRC-32 of the payload (chunks only).
    // `forced` replaces the camera's own result; the session moves on only
    // when the final result is 100, as a real camera's state would. A failure
    // point that fires wins over both.
    Outcome step(uint16_t code, const uint8_t* payload, size_t size, uint32_t chunk_crc,
                 const uint16_t* forced);

    bool active() const { return state_ != State::Idle; }
    const char* name() const { return kind_ == TransferKind::Upgrade ? "upgrade" : "import"; }
    // What the descriptor announced and what arrived, for the summary lines.
    uint32_t expected_length() const { return expected_length_; }
    uint32_t expected_crc() const { return expected_crc_; }
    uint64_t received() const { return received_; }
    uint32_t crc() const { return crc_; }
    int file_kind() const { return file_kind_; } // import only: 1 configuration, 0 custom
    uint32_t progress() const { return progress_; }
    uint32_t chunks() const { return chunks_; }
    // What the last start step's descriptor said, accepted or not.
    uint32_t descriptor_length() const { return descriptor_length_; }
    uint32_t descriptor_crc() const { return descriptor_crc_; }
    int descriptor_kind() const { return descriptor_kind_; }

private:
    enum class State { Idle, Described, Uploading, Uploaded, Burning };
    enum Step { kStart, kStartUpload, kChunk, kFinishUpload, kBurn, kProgress, kEnd };

    int step_of(uint16_t code) const;
    // Fills `out` and returns true when a failure point applies to this step.
    bool failure_point(int step, Outcome& out);
    // The camera's own result for a step in the current state.
    uint16_t own_result(int step, const uint8_t* payload, size_t size, Outcome& out);
    bool read_descriptor(const uint8_t* payload, size_t size, std::string& problem);
    void commit(int step, uint32_t chunk_crc, size_t size);

    TransferKind kind_;
    uint16_t base_;
    uint16_t verify_result_;
    uint32_t burn_step_;
    TransferFaults faults_;
    State state_ = State::Idle;
    uint32_t expected_length_ = 0;
    uint32_t expected_crc_ = 0;
    int file_kind_ = -1;
    uint64_t received_ = 0;
    uint32_t crc_ = 0;
    uint32_t chunks_ = 0;
    uint32_t progress_ = 0;
    bool failed_ = false; // a failure point fired in this session
    // Parsed by the start step, taken over when it is accepted.
    uint32_t descriptor_length_ = 0;
    uint32_t descriptor_crc_ = 0;
    int descriptor_kind_ = -1;
};

} // namespace camsim
