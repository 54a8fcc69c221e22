#include "services/I18nManager.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Quavel::GameUtils {

using namespace platform;

bool I18nResourcesManager::ParseTable(const std::string& text, const std::string& source,
                                      std::map<std::string, std::string>& out) {
    std::string err;
    auto j = ParseJson(text, &err);
    if (!j || !j->is_object()) {
        Log::Error("I18n", "{}: not a JSON object of key -> text ({})", source,
                   j ? "wrong type" : err);
        return false;
    }
    // Each entry through the range-checked reader: text, a key of at most kMaxKeyBytes and
    // a text of at most kMaxTextBytes (longer than any text a screen can show). A bad entry
    // is skipped and the rest of the table kept; one line per table names the file, the
    // first bad field and how many were skipped, so a damaged table never floods the log.
    int skipped = 0;
    std::string first;
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& key = it.key();
        std::string what;
        if (key.size() > kMaxKeyBytes) {
            what = "key of " + std::to_string(key.size()) + " bytes, more than " +
                   std::to_string(kMaxKeyBytes);
        } else if (std::any_of(key.begin(), key.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 32; })) {
            // No screen asks for such a key; a NUL would also cut the name looked up.
            what = "key holds a control character";
        } else {
            JsonReader entry(*j, source, "", JsonReader::Report::Quiet);
            std::string value;
            if (entry.Text(key.c_str(), value, kMaxTextBytes, true)) {
                out[key] = std::move(value);
                continue;
            }
            const std::string& fault = entry.fault();  // "<key>: <what>"
            what = fault.size() > key.size() + 2 ? fault.substr(key.size() + 2) : fault;
        }
        if (skipped++ == 0) first = "field '" + Excerpt(key) + "': " + what;
    }
    if (skipped > 0)
        Log::Warn("I18n", "{}: {}; skipped {} entr{} in all (a key may have {} bytes, a text {})",
                  source, first, skipped, skipped == 1 ? "y" : "ies", kMaxKeyBytes, kMaxTextBytes);
    return true;
}

void I18nResourcesManager::Awake() {
    AResourcesManager::Awake();
    i18ns.clear();
    codes.clear();
    for (const auto& [code, asset] : LoadDictionary<TextAsset>(PATH_TABLES)) {
        std::map<std::string, std::string> table;
        // A table that cannot be parsed enters neither i18ns nor codes, so the language cycle does
        // not land on it.
        if (!ParseTable(asset->text, PATH_TABLES + "/" + code, table)) continue;
        if (auto base = Load<TextAsset>(PATH_BASE + code)) {
            std::map<std::string, std::string> baseTable;
            ParseTable(base->text, PATH_BASE + code, baseTable);
            // emplace leaves existing keys alone: if both tables have "play", the text from
            // PATH_TABLES stays, and a key found only in the base is added.
            for (auto& [k, v] : baseTable) table.emplace(k, v);  // the game's keys win
        }
        i18ns[code] = std::move(table);
        codes.push_back(code);
    }
}

ui::SpritePtr I18nResourcesManager::GetSprite(const std::string& lang) const {
    // ui::Sprite::Load takes the path below "Sprites/".
    return ui::Sprite::Load(PATH_FLAGS.substr(std::string("Sprites/").size()) + lang);
}

// The pointer refers into i18ns, so it must not be kept past another Awake, which clears the map.
const std::map<std::string, std::string>* I18nResourcesManager::GetStrings(
    const std::string& lang) const {
    auto it = i18ns.find(lang);
    return it == i18ns.end() ? nullptr : &it->second;
}

// A missing table, a missing key and an empty text all give back the key itself;
// I18nManager::GetString compares against the key to notice this and try English.
std::string I18nResourcesManager::GetString(const std::string& key, const std::string& lang) const {
    const auto* t = GetStrings(lang);
    if (!t) return key;
    auto it = t->find(key);
    return (it == t->end() || it->second.empty()) ? key : it->second;
}

namespace {

// The language tables' code for each system language, in the enum's order (checked
// below): a language without a table of its own reads the nearest one (Catalan and
// Basque Spanish, Belarusian and Ukrainian Russian), an unknown one English.
constexpr std::pair<SystemLanguage, const char*> kLanguageCodes[] = {
    {SystemLanguage::Afrikaans, "AF"},
    {SystemLanguage::Arabic, "AR"},
    {SystemLanguage::Basque, "ES"},
    {SystemLanguage::Belarusian, "RU"},
    {SystemLanguage::Bulgarian, "BG"},
    {SystemLanguage::Catalan, "ES"},
    {SystemLanguage::Chinese, "ZH"},
    {SystemLanguage::ChineseSimplified, "ZH"},
    {SystemLanguage::ChineseTraditional, "ZH"},
    {SystemLanguage::Czech, "CS"},
    {SystemLanguage::Danish, "DA"},
    {SystemLanguage::Dutch, "NL"},
    {SystemLanguage::English, "EN"},
    {SystemLanguage::Estonian, "ET"},
    {SystemLanguage::Faroese, "FO"},
    {SystemLanguage::Finnish, "FI"},
    {SystemLanguage::French, "FR"},
    {SystemLanguage::German, "DE"},
    {SystemLanguage::Greek, "EL"},
    {SystemLanguage::Hebrew, "IW"},
    {SystemLanguage::Hungarian, "HU"},
    {SystemLanguage::Icelandic, "IS"},
    {SystemLanguage::Indonesian, "IN"},
    {SystemLanguage::Italian, "IT"},
    {SystemLanguage::Japanese, "JA"},
    {SystemLanguage::Korean, "KO"},
    {SystemLanguage::Latvian, "LV"},
    {SystemLanguage::Lithuanian, "LT"},
    {SystemLanguage::Norwegian, "NO"},
    {SystemLanguage::Polish, "PL"},
    {SystemLanguage::Portuguese, "PT"},
    {SystemLanguage::Romanian, "RO"},
    {SystemLanguage::Russian, "RU"},
    {SystemLanguage::SerboCroatian, "SH"},
    {SystemLanguage::Slovak, "SK"},
    {SystemLanguage::Slovenian, "SL"},
    {SystemLanguage::Spanish, "ES"},
    {SystemLanguage::Swedish, "SV"},
    {SystemLanguage::Thai, "TH"},
    {SystemLanguage::Turkish, "TR"},
    {SystemLanguage::Ukrainian, "RU"},
    {SystemLanguage::Vietnamese, "VI"},
    {SystemLanguage::Unknown, "EN"},
};

constexpr bool InEnumOrder() {
    for (size_t i = 0; i < std::size(kLanguageCodes); ++i)
        if (kLanguageCodes[i].first != SystemLanguage(i)) return false;
    return std::size(kLanguageCodes) == size_t(SystemLanguage::Unknown) + 1;
}
static_assert(InEnumOrder(), "one code per system language, in the enum's order");

}  // namespace

std::string I18nManager::LanguageCode(SystemLanguage lang) {
    const size_t i = size_t(lang);
    return i < std::size(kLanguageCodes) ? kLanguageCodes[i].second : "EN";
}

void I18nManager::Awake() {
    BaseManager::Awake();
    if (!i18NResourcesManager) {
        i18NResourcesManager = node().GetComponentInChildren<I18nResourcesManager>(true);
    }
    if (!i18NResourcesManager) {
        Node* n = scene().CreateNode("I18nResourcesManager", &node());
        i18NResourcesManager = n->AddComponent<I18nResourcesManager>();
    }
    InitLanguage();
}

void I18nManager::InitLanguage() {
    auto* hub = qvManager();
    if (!hub || !hub->dataManager) return;
    // The device language counts only until a code is stored; from then on the stored choice
    // stands.
    if (hub->dataManager->HasLanguage()) return;
    hub->dataManager->SetLanguage(LanguageCode(Device::Language()));
}

std::string I18nManager::StoredLanguage() const {
    auto* hub = qvManager();
    return (hub && hub->dataManager) ? hub->dataManager->GetLanguage()
                                     : QVDataManager::DEFAULT_LANGUAGE;
}

std::string I18nManager::GetString(const std::string& key) const {
    if (!i18NResourcesManager) return key;
    // The table of the language the player sees (English when the stored code has
    // none), then English for a key that table lacks or leaves empty, then the key:
    // a player never reads "home_hint" while some table has words for it.
    const std::string lang = GetLanguage();
    std::string text = i18NResourcesManager->GetString(key, lang);
    if (text == key && lang != QVDataManager::DEFAULT_LANGUAGE)
        text = i18NResourcesManager->GetString(key, QVDataManager::DEFAULT_LANGUAGE);
    return text;
}

// Falls back without rewriting the store, so a stored code takes effect again once its table is
// there.
std::string I18nManager::GetLanguage() const {
    const std::string lang = StoredLanguage();
    if (i18NResourcesManager && i18NResourcesManager->GetStrings(lang)) return lang;
    return QVDataManager::DEFAULT_LANGUAGE;
}

// Only stores the code; texts on screen stay as they are until UpdateText runs, which
// NextLanguages takes care of.
void I18nManager::SetLanguage(const std::string& lang) {
    auto* hub = qvManager();
    if (hub && hub->dataManager) hub->dataManager->SetLanguage(lang);
}

void I18nManager::NextLanguages() {
    if (!i18NResourcesManager || i18NResourcesManager->codes.empty()) return;
    const auto& codes = i18NResourcesManager->codes;
    // With codes DE, EN, FR and FR current, the index is 2 and (2 + 1) % 3 wraps to 0, so DE comes
    // next.
    auto it = std::find(codes.begin(), codes.end(), GetLanguage());
    // A current language without a table (only possible when "EN" has none) starts
    // the cycle at the first table.
    size_t next = it == codes.end() ? 0 : (size_t(it - codes.begin()) + 1) % codes.size();
    SetLanguage(codes[next]);
    // Elements read the language through GetString, so the new code must be stored before this
    // loop. Their setText callbacks run inside it and must not add or remove elements, as that
    // could invalidate the iteration.
    for (auto& e : _elements) {
        if (e) e->UpdateText();
    }
    onChange.Raise();
}

ui::SpritePtr I18nManager::GetCurrentStrite() const {
    if (!i18NResourcesManager) return nullptr;
    return i18NResourcesManager->GetSprite(GetLanguage());
}

int I18nManager::LanguageCount() const {
    return i18NResourcesManager ? int(i18NResourcesManager->codes.size()) : 0;
}

void I18nManager::AddElement(I18nElement* element) {
    if (element) _elements.push_back(element);
}

// Also sweeps out references that have gone empty, and removes each copy of an element that was
// added more than once.
void I18nManager::DelElement(I18nElement* element) {
    _elements.erase(
        std::remove_if(_elements.begin(), _elements.end(),
                       [&](const Ref<I18nElement>& r) { return !r || r.get() == element; }),
        _elements.end());
}

void I18nElement::Awake() {
    BaseManager::Awake();
    if (!_text) _text = GetComponent<ui::Text>();
    if (!_text && !setText) Log::Error("I18n", "Text component not found for translation");
    // The text is set before registration, so an element that wakes late already shows the current
    // language; registering serves later changes.
    UpdateText();
    if (auto* hub = qvManager(); hub && hub->i18nManager) hub->i18nManager->AddElement(this);
}

void I18nElement::UpdateText() {
    auto* hub = qvManager();
    _shown = (hub && hub->i18nManager) ? hub->i18nManager->GetString(_key) : _key;
    if (_text) _text->text = _shown;
    if (setText) setText(_shown);
}

void I18nElement::OnDestroyNotQuitting() {
    if (auto* hub = qvManager(); hub && hub->i18nManager) hub->i18nManager->DelElement(this);
}

}  // namespace Quavel::GameUtils
