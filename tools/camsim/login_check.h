// The camera's side of the login: the challenge it sends and the check of
// the PC's login record against the account.
#pragma once

#include "link_wire.h"

#include <random>
#include <string>

namespace camsim {

// A fresh challenge text: `length` letters and digits.
std::string random_challenge(std::mt19937_64& rng, size_t length = 16);

// What the camera told the PC before the login record came.
struct LoginOffer {
    bool sent = true;          // false: no 0x1006 went out and the PC uses type 1
    uint8_t auth_type = 2;
    std::string challenge;
    std::string camera_proof;  // as sent, right or deliberately wrong
};

// The proof of `port_text` the camera owes the PC; `wrong` turns it into a
// different text of the same alphabet and length.
std::string camera_proof_for_port(unsigned pc_port, bool wrong);

// True when the record names `user` and proves `password` in the way the
// offer asked for. An offer of a type the PC cannot use never matches.
bool credentials_match(const LoginRecord& record, const LoginOffer& offer,
                       const std::string& user, const std::string& password);

} // namespace camsim
