// The grid's save record: one MergeSlotSave per slot, row by row, stored as JSON text
// under the grid's saveKey through DATAMANAGER. Members are written in declared order
// with no white space, bools as true/false and enumerations as numbers:
//   {"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,
//     "objectSave":{"tier":3,"famillyType":1}}, ...]}]}}
// Reading is strict about types (a damaged record is rejected as a whole: a member of
// the wrong type, a number outside 32 bits; the data store refuses a text too long to
// be a record) but lets rows be missing or short: cells the record lacks load as
// empty slots. What a damaged record does is the data store's one policy
// (ADataManager::GetObject / FindObject).
#pragma once

#include "merge/Matrix2D.h"
#include "merge/MergeTypes.h"
#include "platform/json/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace Quavel {

struct MergeObjectSave {
    int32_t tier = 0;
    MergeFamily famillyType = MergeFamily::None;  // None: no item
    bool operator==(const MergeObjectSave&) const = default;
};

struct MergeSlotSave {
    bool isEmpty = true;
    MergeObjectSave objectSave;
    bool operator==(const MergeSlotSave&) const = default;
};

struct MergeGridSave {
    Matrix2D<MergeSlotSave> matrixSave;
};

template <class BasicJson>
void to_json(BasicJson& j, const MergeObjectSave& o) {
    j = BasicJson::object();
    j["tier"] = o.tier;
    j["famillyType"] = int32_t(o.famillyType);
}
// A 32-bit integer member; anything else (a float, 2^40, text) makes the record damaged.
template <class BasicJson>
int32_t ReadInt32(const BasicJson& j, const char* key) {
    const BasicJson& v = j.at(key);
    if (!v.is_number_integer())
        throw std::invalid_argument(std::string(key) + " is not a whole number");
    if (v.is_number_unsigned()
            ? v.template get<uint64_t>() > uint64_t(INT32_MAX)
            : (v.template get<int64_t>() < INT32_MIN || v.template get<int64_t>() > INT32_MAX))
        throw std::invalid_argument(std::string(key) + " is out of range");
    return int32_t(v.template get<int64_t>());
}
template <class BasicJson>
void from_json(const BasicJson& j, MergeObjectSave& o) {
    o.tier = ReadInt32(j, "tier");
    o.famillyType = MergeFamily(ReadInt32(j, "famillyType"));
}
template <class BasicJson>
void to_json(BasicJson& j, const MergeSlotSave& s) {
    j = BasicJson::object();
    j["isEmpty"] = s.isEmpty;
    j["objectSave"] = s.objectSave;
}
template <class BasicJson>
void from_json(const BasicJson& j, MergeSlotSave& s) {
    s.isEmpty = j.at("isEmpty").template get<bool>();
    j.at("objectSave").get_to(s.objectSave);
}
template <class BasicJson>
void to_json(BasicJson& j, const MergeGridSave& g) {
    j = BasicJson::object();
    j["matrixSave"] = g.matrixSave;
}
template <class BasicJson>
void from_json(const BasicJson& j, MergeGridSave& g) {
    j.at("matrixSave").get_to(g.matrixSave);
}

}  // namespace Quavel
