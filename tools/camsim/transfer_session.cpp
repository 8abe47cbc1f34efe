// Upgrade and import step handling with zlib's CRC-32.
#include "transfer_session.h"

#include "byte_io.h"

#include <algorithm>
#include <zlib.h>

namespace camsim {

namespace {

// The descriptor payload must have exactly this size for an upgrade; kImportHeaderSize below is
// the same for an import.
constexpr size_t kFirmwareHeaderSize = 544;
constexpr size_t kImportHeaderSize = 64;
constexpr uint32_t kFirmwareMagic = 0x48465548; // "HUFH"
constexpr uint32_t kImportMagic = 0x48544348;   // "HCTH"

} // namespace

// base_ is the code of step 0; every other step's code is base_ plus the step number.
TransferSession::TransferSession(TransferKind kind, uint16_t verify_result, uint32_t burn_step,
                                 const TransferFaults& faults)
    : kind_(kind),
      base_(kind == TransferKind::Upgrade ? 0x4680 : 0x4880),
      verify_result_(verify_result),
      burn_step_(burn_step),
      faults_(faults)
{
}

// Returns -1 for codes below base_ and for offsets past the last step; for an import, offset 4
// maps to kEnd.
int TransferSession::step_of(uint16_t code) const
{
    if (code < base_)
        return -1;
    const int offset = code - base_;
    if (kind_ == TransferKind::Upgrade)
        return offset <= kEnd ? offset : -1;
    // Import has no burn: its fifth step ends the session.
    if (offset <= kFinishUpload)
        return offset;
    return offset == 4 ? kEnd : -1;
}

bool TransferSession::handles(uint16_t code) const { return step_of(code) >= 0; }

// Reads the magic at offset 0, the scrambled flag at 32, then the length and CRC; an import also
// has a kind byte right after the CRC.
bool TransferSession::read_descriptor(const uint8_t* payload, size_t size, std::string& problem)
{
    const bool upgrade = kind_ == TransferKind::Upgrade;
    const size_t want = upgrade ? kFirmwareHeaderSize : kImportHeaderSize;
    if (size != want) {
        problem = "descriptor is " + std::to_string(size) + " bytes, not " + std::to_string(want);
        return false;
    }
    ByteReader r(payload, size);
    const uint32_t magic = r.u32();
    r.skip(28);
    const uint32_t scrambled = r.u32(); // offset 32 in both headers
    if (upgrade)
        r.skip(24);
    descriptor_length_ = r.u32(); // offset 60 (firmware) or 36 (import)
    descriptor_crc_ = r.u32();
    descriptor_kind_ = upgrade ? -1 : r.u8();
    // The fields are stored even when a check fails, but they only become the session's
    // expectations through commit(), which runs on result 100.
    if (magic != (upgrade ? kFirmwareMagic : kImportMagic))
        problem = "bad magic";
    else if (scrambled != 0)
        problem = "payload still scrambled";
    else if (descriptor_length_ == 0)
        problem = "payload length 0";
    // Both the reader and the field checks must pass; a problem text alone does not make a read
    // fail.
    return r.ok() && problem.empty();
}

// 100 means accepted; a step arriving in the wrong state gets kResultOutOfOrder, and bad content
// gets verify_result_.
uint16_t TransferSession::own_result(int step, const uint8_t* payload, size_t size, Outcome& out)
{
    switch (step) {
    case kStart:
        // The descriptor fields are cleared first so a refused start leaves no values behind from
        // an earlier session.
        descriptor_length_ = 0;
        descriptor_crc_ = 0;
        descriptor_kind_ = -1;
        if (state_ != State::Idle)
            return kResultOutOfOrder;
        return read_descriptor(payload, size, out.problem) ? 100 : verify_result_;
    case kStartUpload:
        return state_ == State::Described ? 100 : kResultOutOfOrder;
    case kChunk:
        return state_ == State::Uploading ? 100 : kResultOutOfOrder;
    case kFinishUpload:
        if (state_ != State::Uploading)
            return kResultOutOfOrder;
        // The received totals are compared against the values the descriptor announced at start.
        if (received_ != expected_length_)
            out.problem = "size mismatch";
        else if (crc_ != expected_crc_)
            out.problem = "crc mismatch";
        return out.problem.empty() ? 100 : verify_result_;
    case kBurn:
        return state_ == State::Uploaded ? 100 : kResultOutOfOrder;
    case kProgress:
        return state_ == State::Burning ? 100 : kResultOutOfOrder;
    default:
        return 100; // ending is always accepted, also to abandon a session
    }
}

// Advances the state for a step that was answered with 100; step() does not call it for any other
// result.
void TransferSession::commit(int step, uint32_t chunk_crc, size_t size)
{
    switch (step) {
    case kStart:
        state_ = State::Described;
        expected_length_ = descriptor_length_;
        expected_crc_ = descriptor_crc_;
        file_kind_ = descriptor_kind_;
        received_ = 0;
        crc_ = 0;
        chunks_ = 0;
        progress_ = 0;
        failed_ = false;
        break;
    case kStartUpload:
        state_ = State::Uploading;
        break;
    case kChunk:
        // Combining per-chunk CRCs avoids a second pass over the bytes.
        crc_ = static_cast<uint32_t>(crc32_combine(crc_, chunk_crc, static_cast<z_off_t>(size)));
        received_ += size;
        ++chunks_;
        break;
    case kFinishUpload:
        state_ = State::Uploaded;
        break;
    case kBurn:
        state_ = State::Burning;
        progress_ = 0;
        break;
    case kProgress: {
        const uint32_t ceiling = faults_.burn_stuck_at ? *faults_.burn_stuck_at : 100;
        // Progress climbs by burn_step_ up to the ceiling and never falls: with step 25 and stuck
        // at 60 it goes 25, 50, 60, 60.
        progress_ = std::max(progress_, std::min(progress_ + burn_step_, ceiling));
        break;
    }
    default:
        state_ = State::Idle;
        break;
    }
}

// Decides whether a configured fault fires for this step; if it does, it fills the whole outcome
// and the normal state checks are skipped.
bool TransferSession::failure_point(int step, Outcome& out)
{
    // The share is measured before the chunk counts, so percent 0 hits the
    // first chunk and a refused chunk keeps hitting.
    const bool upload_hit = step == kChunk && state_ == State::Uploading && faults_.upload &&
                            received_ * 100 >= uint64_t{faults_.upload->percent} * expected_length_;
    const bool burn_hit = step == kProgress && state_ == State::Burning && faults_.burn &&
                          progress_ >= faults_.burn->percent;
    if (!upload_hit && !burn_hit)
        return false;
    // Exactly one of the two hits is true at this point, so it picks the configured point that
    // fired.
    const FailPoint& point = upload_hit ? *faults_.upload : *faults_.burn;
    out.fault = point.action;
    out.fault_key = upload_hit ? "upload_fail_at" : "burn_fail_at";
    out.result = point.result;
    out.param = step == kProgress ? progress_ : 0;
    // One log line per session: the first time a point fires.
    if (!failed_)
        out.stage = "failed";
    failed_ = true;
    return true;
}

// Order matters: faults are checked first, then the own result; a forced result replaces the own
// one, yet own_result still runs and may set a problem text.
TransferSession::Outcome TransferSession::step(uint16_t code, const uint8_t* payload,
                                               size_t size, uint32_t chunk_crc,
                                               const uint16_t* forced)
{
    Outcome out;
    const int s = step_of(code);
    if (failure_point(s, out))
        return out;
    // Evaluated before commit(), because ending resets the state to Idle.
    const bool closes_burn = s == kEnd && state_ == State::Burning && progress_ >= 100;
    const uint16_t own = own_result(s, payload, size, out);
    out.result = forced ? *forced : own;
    if (s == kStart)
        out.stage = "start";
    else if (s == kFinishUpload)
        out.stage = "verify";
    else if (s == kEnd)
        out.stage = "end";
    // A forced 100 commits the step even when the session's own rules would have refused it.
    if (out.result == 100) {
        out.completed = closes_burn;
        commit(s, chunk_crc, size);
    }
    if (s == kProgress)
        out.param = progress_;
    return out;
}

} // namespace camsim
