// Localisation: I18nResourcesManager loads one string table per language (the
// game's "I18n/<CODE>" completed by the layer's optional "I18nBase/<CODE>"),
// I18nManager picks the language (the stored choice, else the device's on first
// run) and answers lookups, and I18nElement keeps a text widget on its key's text.
// Codes are two upper-case letters ("EN", "FR").
#pragma once

#include "foundation/AResourcesManager.h"
#include "platform/device/Device.h"
#include "platform/scene/Event.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "services/BaseManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class I18nElement;

class I18nResourcesManager : public AResourcesManager {
public:
    static inline const std::string PATH_TABLES = "I18n";
    static inline const std::string PATH_BASE = "I18nBase/";
    static inline const std::string PATH_FLAGS = "Sprites/I18n/";
    // Limits of one table entry: real keys are a few words, real texts a sentence or two.
    static constexpr size_t kMaxKeyBytes = 256;
    static constexpr size_t kMaxTextBytes = 4096;

    // Reads a table's JSON text (key -> text) into `out`; false (logged) when the text is
    // no such object. `source` names the table in messages.
    static bool ParseTable(const std::string& text, const std::string& source,
                           std::map<std::string, std::string>& out);

    // Language code -> key -> text, and the codes in the tables' order.
    std::map<std::string, std::map<std::string, std::string>> i18ns;
    std::vector<std::string> codes;

    void Awake() override;
    const std::map<std::string, std::string>* GetStrings(const std::string& lang) const;
    std::string GetString(const std::string& key, const std::string& lang) const;
    // The language's flag picture ("Sprites/I18n/<CODE>"), none when missing.
    platform::ui::SpritePtr GetSprite(const std::string& lang) const;
};

class I18nManager : public BaseManager {
public:
    // Device language -> table code ("EN" for anything unlisted).
    static std::string LanguageCode(platform::SystemLanguage lang);

    Ref<I18nResourcesManager> i18NResourcesManager;
    platform::Event<> onChange;

    void Awake() override;
    void InitLanguage();
    // The key's text in GetLanguage()'s table; a key missing or empty there reads
    // the English text, and only a key no table fills reads as the key itself.
    std::string GetString(const std::string& key) const;
    // The stored code when a table exists for it, else "EN".
    std::string GetLanguage() const;
    void SetLanguage(const std::string& lang);
    void NextLanguages();
    // The current language's flag picture.
    platform::ui::SpritePtr GetCurrentStrite() const;
    int LanguageCount() const;
    void AddElement(I18nElement* element);
    void DelElement(I18nElement* element);

private:
    std::string StoredLanguage() const;
    std::vector<Ref<I18nElement>> _elements;
};

// Shows the text of `_key` on its node's text widget and follows language changes.
// Without a text widget on the node, `setText` (if given) receives the text.
class I18nElement : public BaseManager {
public:
    std::string _key;
    bool usingTMPro = false;
    std::function<void(const std::string&)> setText;
    Ref<platform::ui::Text> _text;

    void Awake() override;
    void UpdateText();
    void OnDestroyNotQuitting() override;
    const std::string& text() const { return _shown; }

private:
    std::string _shown;
};

}  // namespace Quavel::GameUtils
