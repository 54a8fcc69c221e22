// ListSerializable<T> and Matrix2D<T>: the row-by-row matrix of the grid's slots and of
// its save record. The first index selects the row: m(y, x) is cell x of row y.
//
// As JSON each appears as an object holding its single list member:
//   {"listArrays":[{"listCells":[...]}, ...]}
// Both serialisers are templates on the JSON type, so records keep their declared
// member order when written with an ordered JSON type.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace Quavel {

template <class CellType>
struct ListSerializable {
    std::vector<CellType> listCells;

    int Count() const { return int(listCells.size()); }
    CellType& operator[](int index) {
        assert(index >= 0 && index < Count());
        return listCells[size_t(index)];
    }
    const CellType& operator[](int index) const {
        assert(index >= 0 && index < Count());
        return listCells[size_t(index)];
    }
    void Add(CellType item) { listCells.push_back(std::move(item)); }
    void Clear() { listCells.clear(); }
};

template <class CellType>
struct Matrix2D {
    std::vector<ListSerializable<CellType>> listArrays;

    int Count() const { return int(listArrays.size()); }
    ListSerializable<CellType>& operator[](int row) {
        assert(row >= 0 && row < Count());
        return listArrays[size_t(row)];
    }
    const ListSerializable<CellType>& operator[](int row) const {
        assert(row >= 0 && row < Count());
        return listArrays[size_t(row)];
    }
    // Cell `cell` of row `row`.
    CellType& operator()(int row, int cell) { return (*this)[row][cell]; }
    const CellType& operator()(int row, int cell) const { return (*this)[row][cell]; }
    // True when row and cell exist (records read from a save may be ragged).
    bool Has(int row, int cell) const {
        return row >= 0 && row < Count() && cell >= 0 && cell < (*this)[row].Count();
    }
    void Add(ListSerializable<CellType> row) { listArrays.push_back(std::move(row)); }
    // Empties every row's cells but keeps the rows.
    void Clear() {
        for (auto& row : listArrays) row.Clear();
    }
};

template <class BasicJson, class CellType>
void to_json(BasicJson& j, const ListSerializable<CellType>& l) {
    j = BasicJson::object();
    j["listCells"] = l.listCells;
}
template <class BasicJson, class CellType>
void from_json(const BasicJson& j, ListSerializable<CellType>& l) {
    j.at("listCells").get_to(l.listCells);
}
template <class BasicJson, class CellType>
void to_json(BasicJson& j, const Matrix2D<CellType>& m) {
    j = BasicJson::object();
    j["listArrays"] = m.listArrays;
}
template <class BasicJson, class CellType>
void from_json(const BasicJson& j, Matrix2D<CellType>& m) {
    j.at("listArrays").get_to(m.listArrays);
}

}  // namespace Quavel
