// ServiceSettings: credentials, tokens, ad unit ids and addresses of the publisher's
// services. None is built into the game: each is empty by default and is read, in
// this order of precedence, from
//   1. the environment: TF_ followed by the name in upper snake case
//      (MmpPrimaryAppToken -> TF_MMP_PRIMARY_APP_TOKEN);
//   2. the settings file <data dir>/services.json, a JSON object of name -> text;
//   3. a value set in code (tests);
//   4. a shipped default (SetDefault: the game binary's own, not secret, such as the
//      local ad network's unit ids).
// Values are never written to a log in the clear: Mask() gives the loggable form.
#pragma once

#include <map>
#include <string>

namespace platform::sdk {

class ServiceSettings {
public:
    static constexpr const char* kFileName = "services.json";

    // The setting's value, "" when it is set nowhere.
    static std::string Get(const std::string& name);
    static bool Has(const std::string& name) { return !Get(name).empty(); }
    // Sets a value below the environment and the file (tests); "" removes it.
    static void Set(const std::string& name, const std::string& value);
    static void ClearSetValues();
    // The lowest layer: a value the build ships with; "" removes it.
    static void SetDefault(const std::string& name, const std::string& value);
    static void ClearDefaults();
    // Forgets the parsed settings file so the next Get reads it again.
    static void Reload();
    // Limits of the settings file: a few dozen ids, tokens and addresses.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    static constexpr size_t kMaxNameBytes = 64;
    static constexpr size_t kMaxValueBytes = 4096;
    // Reads a settings file's text (name -> text): the good settings; a bad one is
    // skipped, and one line (naming `source`, the first bad field and how many were
    // skipped, never a value) is logged. Not an object: none, with one line.
    static std::map<std::string, std::string> ParseFile(const std::string& text,
                                                        const std::string& source);

    // "TF_MMP_PRIMARY_APP_TOKEN" for "MmpPrimaryAppToken".
    static std::string EnvName(const std::string& name);
    // The loggable form of a secret: "(empty)" or "(set, N characters)".
    static std::string Mask(const std::string& value);
};

}  // namespace platform::sdk
