// Parsing of the LAN fault keys.
#include "lan_faults.h"

#include <string>

namespace camsim {

namespace {

LanForge parse_forge(const cJSON* item, const std::string& where)
{
    // The location gains the key, so nested errors read "<camera>: \"lan_forge\": \"path\": ...".
    const JsonFields f(item, where + ": \"lan_forge\"");
    f.allow_only({"code", "result", "path"});
    LanForge forge;
    // Without "code", forge.code stays empty and the forged answer echoes the request's own code.
    if (const cJSON* c = f.find("code"))
        forge.code = json_message_code(c, f.where() + ": \"code\"");
    forge.result = static_cast<uint16_t>(f.integer("result", 100, 0, 65535));
    const std::string path = f.text("path", "same");
    // Any other text, including a misspelling, fails instead of silently meaning "same".
    if (path != "same" && path != "other")
        f.fail("path", "expected \"same\" or \"other\"");
    forge.other_path = path == "other";
    return forge;
}

} // namespace

void parse_lan_faults(const JsonFields& f, LanFaults& faults)
{
    faults.answer_broadcast = f.boolean("lan_answer_broadcast", false);
    // Only a present key sets forge; without it, faults.forge is left as it was.
    if (const cJSON* forge = f.find("lan_forge"))
        faults.forge = parse_forge(forge, f.where());
}

} // namespace camsim
