// The grid's save record: one MergeSlotSave per slot, row by row, stored as JSON text
// under the grid's saveKey through DATAMANAGER. Members are written in declared order
// with no white space, bools as true/false and enumerations as numbers:
//   {"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,
//     "objectSave":{"tier":3,"famillyType":1}}, ...]}]}}
// Reading is strict about types (a damaged record is rejected as a whole) but lets
// rows be missing or short: cells the record lacks load as empty slots.
#pragma once

#include "merge/Matrix2D.h"
#include "merge/MergeTypes.h"
#include "platform/json/Json.h"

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
template <class BasicJson>
void from_json(const BasicJson& j, MergeObjectSave& o) {
    o.tier = j.at("tier").template get<int32_t>();
    o.famillyType = MergeFamily(j.at("famillyType").template get<int32_t>());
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
