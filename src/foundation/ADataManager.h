// ADataManager: the one gateway to the preferences store for game and publisher code.
// A logical key is stored as prefix + key + version in decimal ("LEVEL" -> "LEVEL1"
// with prefix "" and version 1); bools as 1 / 0; records as JSON text.
// The record templates (GetObject, SetObject...) are compiled only where they are
// used, and there the JSON library must be whole: a file that stores records includes
// platform/json/Json.h (this header names the JSON types only, so the many files that
// read an int or a flag do not parse the library).
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Log.h"
#include "platform/json/JsonFwd.h"
#include "platform/prefs/Prefs.h"

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Quavel {

class ADataManager : public QVBehaviour {
public:
    explicit ADataManager(std::string p = "", int v = 1) : _version(v), _prefix(std::move(p)) {}

    std::string GetKey(const std::string& key) const {
        return _prefix + key + std::to_string(_version);
    }
    bool HasKey(const std::string& key) const { return Store().HasKey(GetKey(key)); }
    void DeleteKey(const std::string& key) { Store().DeleteKey(GetKey(key)); }
    // Erases every entry of the store, whatever its prefix, only when forced.
    void DeleteAll(bool forceDeletion = false) {
        if (forceDeletion) Store().DeleteAll();
    }
    void ForceSave() { Store().Save(); }

    int GetInt(const std::string& key, int defaultValue = 0) const {
        return Store().GetInt(GetKey(key), defaultValue);
    }
    void SetInt(const std::string& key, int value) { Store().SetInt(GetKey(key), value); }
    bool GetBool(const std::string& key, bool defaultValue = false) const {
        return Store().GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
    }
    void SetBool(const std::string& key, bool value) { Store().SetInt(GetKey(key), value ? 1 : 0); }
    float GetFloat(const std::string& key, float defaultValue = 0.f) const {
        return Store().GetFloat(GetKey(key), defaultValue);
    }
    void SetFloat(const std::string& key, float value) { Store().SetFloat(GetKey(key), value); }
    std::string GetString(const std::string& key, const std::string& value = "") const {
        return Store().GetString(GetKey(key), value);
    }
    void SetString(const std::string& key, const std::string& value) {
        Store().SetString(GetKey(key), value);
    }

    // Records are at most this long; a longer stored text is refused unread.
    static constexpr size_t kMaxRecordBytes = 1u << 20;

    // Record T as JSON (T has nlohmann to_json/from_json). The one policy for a damaged
    // record, whoever stores it: a text that is too long, not JSON or not a T is logged
    // once per start (naming the stored key, quoting only an excerpt) and answered with
    // the default record; a damaged save never crashes the game.
    template <class T>
    T GetObject(const std::string& key, const std::string& defaultJson = "{}") const {
        if (std::optional<T> r = FindObject<T>(key)) return std::move(*r);
        return Default<T>(defaultJson);
    }
    // The stored record, or nullopt when there is none or it is damaged (logged as above).
    template <class T>
    std::optional<T> FindObject(const std::string& key) const {
        if (!HasKey(key)) return std::nullopt;
        return Decode<T>(key, GetString(key));
    }
    // A record whose to_json works for any JSON type keeps its members in declared
    // order in the stored text; others are written with sorted member names.
    template <class T>
    void SetObject(const std::string& key, const T& record) {
        SetString(key, Encode(record));
    }
    template <class T>
    std::vector<T> GetArray(const std::string& key, const std::string& defaultJson = "[]") const {
        return GetObject<std::vector<T>>(key, defaultJson);
    }
    template <class T>
    void SetArray(const std::string& key, const std::vector<T>& records) {
        SetString(key, Encode(records));
    }

protected:
    int _version;
    std::string _prefix;

    static platform::Prefs& Store() { return platform::Prefs::Current(); }

    template <class T>
    static std::string Encode(const T& record) {
        using OrderedJson = platform::OrderedJsonFor<T>;
        using Json = platform::JsonFor<T>;
        if constexpr (std::is_constructible_v<OrderedJson, const T&>)
            return OrderedJson(record).dump();
        else
            return Json(record).dump();
    }

    template <class T>
    std::optional<T> Decode(const std::string& key, const std::string& text) const {
        platform::JsonFor<T> j;
        if (!ParseRecord(key, text, j)) return std::nullopt;
        try {
            return j.template get<T>();
        } catch (const std::exception& e) {
            ReportWrongShape(key, text, e);
            return std::nullopt;
        }
    }
    template <class T>
    static T Default(const std::string& defaultJson) {
        using Json = platform::JsonFor<T>;
        try {
            return Json::parse(defaultJson).template get<T>();
        } catch (const typename Json::exception&) {
            return T{};
        }
    }
    // The stored text as JSON into `out`; false (reported) when too long or not JSON.
    bool ParseRecord(const std::string& key, const std::string& text, platform::Json& out) const;
    // Logs a damaged record once per start and per text ("stored K is damaged (why);
    // using the default").
    void ReportDamaged(const std::string& key, const std::string& text,
                       const std::string& why) const;
    // ReportDamaged for a JSON text that is not a record of the asked type.
    void ReportWrongShape(const std::string& key, const std::string& text,
                          const std::exception& e) const;
};

}  // namespace Quavel
