// Login verification with the camera's own proof routine.
#include "login_check.h"

#include "login_proof.h"

namespace camsim {

std::string random_challenge(std::mt19937_64& rng, size_t length)
{
    static const char letters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string s(length, '0');
    for (char& ch : s)
        ch = letters[pick(rng)];
    return s;
}

std::string camera_proof_for_port(unsigned pc_port, bool wrong)
{
    std::string proof = login_proof(port_text(pc_port), nullptr, 1);
    if (wrong && !proof.empty())
        proof[0] = proof[0] == 'z' ? 'y' : 'z';
    return proof;
}

bool credentials_match(const LoginRecord& record, const LoginOffer& offer,
                       const std::string& user, const std::string& password)
{
    // Types 0 and 1, and no offer at all, all mean the plain proof.
    const int type = !offer.sent || offer.auth_type <= 1 ? 1 : offer.auth_type;
    if (type > 2 || record.auth_type != type || record.user != user)
        return false;
    if (type == 1)
        return record.login_key.empty() &&
               record.password_proof == login_proof(password, nullptr, 1);
    // The key binds the login to this connection's challenge; an empty
    // challenge has no key, and the password is then proved with an empty one.
    const std::string key = login_proof(offer.challenge, &offer.camera_proof, 2);
    return record.login_key == key && record.password_proof == login_proof(password, &key, 2);
}

} // namespace camsim
