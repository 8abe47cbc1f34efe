// The camera's answers to the 0x1004 requests of one logged-in connection:
// results, answer texts, delays, drops, duplicates, the upgrade and import
// sessions and what the camera does when one of them fails on purpose.
#pragma once

#include "transfer_session.h"
#include "wire.h"

#include <cstdint>
#include <string>

namespace camsim {

class TcpConnection;

class CommandHandler {
public:
    explicit CommandHandler(TcpConnection& conn);

    // One data unit body (message header + payload) from the PC.
    void handle(const uint8_t* body, size_t size);
    // Logs what an unfinished upgrade or import had received.
    void connection_closing();

    // An answer decided at request time and sent now or after its delay.
    struct Answer {
        uint16_t code = 0;
        uint64_t token = 0;
        uint16_t result = kResultOk;
        uint32_t param = 0;
        std::string payload;
        uint32_t request_param = 0;
        std::string request_text; // set-default-user: the account to take on success
        FaultAction fault = FaultAction::None; // a failure point fired instead
        const char* fault_key = "";
        bool completes_upgrade = false;
    };
    void deliver(const Answer& a);
    // A unit the camera sends on its own (token 0), e.g. format progress.
    void notify(uint16_t code, uint32_t param);

private:
    void log_request(const DecodedMessage& m, const uint8_t* body, size_t size, bool is_chunk,
                     uint32_t chunk_crc);
    Answer plan(const DecodedMessage& m, bool is_chunk, uint32_t chunk_crc);
    const uint16_t* forced_result(uint16_t code) const;
    std::string answer_text(uint16_t code) const;
    void run_transfer(TransferSession& s, const DecodedMessage& m, uint32_t chunk_crc, Answer& a);
    void log_transfer(const TransferSession& s, const TransferSession::Outcome& o);
    // Close, silent and vanish: the failure actions that send no answer.
    void misbehave(const Answer& a);
    void send_answer(const Answer& a, bool repeated);
    void after_success(const Answer& a);
    void reboot();
    void take_new_version();
    void take_account(const std::string& text);
    void restart_video(uint32_t channel);
    void start_format_steps();
    int64_t delay_for(uint16_t code);

    TcpConnection& conn_;
    TransferSession upgrade_;
    TransferSession import_;
    bool silenced_ = false; // a "silent" failure: nothing is answered any more
};

} // namespace camsim
