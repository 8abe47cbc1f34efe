// One connection's firmware upgrade or file import: the steps' order, the
// descriptor's checks and the running size and CRC-32 of the uploaded data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsim {

enum class TransferKind { Upgrade, Import };

// Results a camera gives when the steps come in the wrong order.
constexpr uint16_t kResultOutOfOrder = 150;

class TransferSession {
public:
    TransferSession(TransferKind kind, uint16_t verify_result, uint32_t burn_step);

    // True for the codes of this kind's steps (0x4680-0x4686 or 0x4880-0x4884).
    bool handles(uint16_t code) const;

    struct Outcome {
        uint16_t result = 100;
        uint32_t param = 0;    // burn progress on 0x4685
        const char* stage = ""; // "start", "verify", "end": a summary line is due
        std::string problem;    // why the camera refused, for the log
    };
    // Runs one step. `chunk_crc` is the CRC-32 of the payload (chunks only).
    // `forced` replaces the camera's own result; the session moves on only
    // when the final result is 100, as a real camera's state would.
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
    // The camera's own result for a step in the current state.
    uint16_t own_result(int step, const uint8_t* payload, size_t size, Outcome& out);
    bool read_descriptor(const uint8_t* payload, size_t size, std::string& problem);
    void commit(int step, uint32_t chunk_crc, size_t size);

    TransferKind kind_;
    uint16_t base_;
    uint16_t verify_result_;
    uint32_t burn_step_;
    State state_ = State::Idle;
    uint32_t expected_length_ = 0;
    uint32_t expected_crc_ = 0;
    int file_kind_ = -1;
    uint64_t received_ = 0;
    uint32_t crc_ = 0;
    uint32_t chunks_ = 0;
    uint32_t progress_ = 0;
    // Parsed by the start step, taken over when it is accepted.
    uint32_t descriptor_length_ = 0;
    uint32_t descriptor_crc_ = 0;
    int descriptor_kind_ = -1;
};

} // namespace camsim
