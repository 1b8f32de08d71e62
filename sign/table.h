// Fixed-size tables of the sign model. Every index is a number that is taken
// to the nearest integer (ties to even) and checked against the allocated
// bounds: outside them, error 9 "Subscript out of range" is reported; after
// Yes a read uses index 0 in the failing dimension and a write is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"
#include "sign/numeric.h"

namespace signsim {

template <typename T, std::size_t N>
class Table {
public:
    using Index = std::array<std::int64_t, N>;

    // Each dimension runs from 0 to its upper bound, both included.
    explicit Table(Index upper_bounds) : upper_(upper_bounds) {
        std::size_t cells = 1;
        for (std::size_t d = 0; d < N; ++d) {
            extent_[d] = static_cast<std::size_t>(upper_bounds[d] + 1);
            cells *= extent_[d];
        }
        cells_.assign(cells, T{});
    }

    const Index& upper_bounds() const { return upper_; }

    // Checked access, for one, two and three dimensions. A read gives the cell
    // itself (the tables never move), so a long text is not copied.
    const T& get(Platform& p, double i, std::source_location where = std::source_location::current()) const
        requires(N == 1) {
        return read(p, {i}, where);
    }
    const T& get(Platform& p, double i, double j, std::source_location where = std::source_location::current()) const
        requires(N == 2) {
        return read(p, {i, j}, where);
    }
    const T& get(Platform& p, double i, double j, double k,
                 std::source_location where = std::source_location::current()) const
        requires(N == 3) {
        return read(p, {i, j, k}, where);
    }
    template <typename V>
    void set(Platform& p, const V& value, double i, std::source_location where = std::source_location::current())
        requires(N == 1) {
        write(p, value, {i}, where);
    }
    template <typename V>
    void set(Platform& p, const V& value, double i, double j,
             std::source_location where = std::source_location::current())
        requires(N == 2) {
        write(p, value, {i, j}, where);
    }
    template <typename V>
    void set(Platform& p, const V& value, double i, double j, double k,
             std::source_location where = std::source_location::current())
        requires(N == 3) {
        write(p, value, {i, j, k}, where);
    }

    // Direct access by whole indexes already known to lie in bounds (test
    // assertions, bulk inspection). Out-of-bounds indexes are a programming
    // error here.
    const T& at(Index idx) const { return cells_[offset(idx)]; }
    T& at(Index idx) { return cells_[offset(idx)]; }

    // Sets every cell back to its initial value.
    void reset() { cells_.assign(cells_.size(), T{}); }

private:
    std::size_t offset(const Index& idx) const {
        // The first index varies fastest.
        std::size_t off = 0;
        for (std::size_t d = N; d-- > 0;) off = off * extent_[d] + static_cast<std::size_t>(idx[d]);
        return off;
    }

    // Rounds the indexes; returns false when one lies outside its bounds, in
    // which case the failing dimensions are replaced by 0.
    bool resolve(const std::array<double, N>& raw, Index& idx) const {
        bool ok = true;
        for (std::size_t d = 0; d < N; ++d) {
            idx[d] = round_half_even(raw[d]);
            if (idx[d] < 0 || idx[d] > upper_[d]) {
                idx[d] = 0;
                ok = false;
            }
        }
        return ok;
    }

    const T& read(Platform& p, const std::array<double, N>& raw, std::source_location where) const {
        Index idx;
        if (!resolve(raw, idx)) p.report_error(err::SUBSCRIPT_OUT_OF_RANGE, where);
        return cells_[offset(idx)];
    }

    template <typename V>
    void write(Platform& p, const V& value, const std::array<double, N>& raw, std::source_location where) {
        Index idx;
        if (!resolve(raw, idx)) {
            p.report_error(err::SUBSCRIPT_OUT_OF_RANGE, where);
            return;
        }
        if constexpr (std::is_same_v<T, std::int16_t> && std::is_arithmetic_v<V>) {
            cells_[offset(idx)] = store16(static_cast<double>(value));
        } else {
            cells_[offset(idx)] = value;
        }
    }

    Index upper_;
    std::array<std::size_t, N> extent_{};
    std::vector<T> cells_;
};

using CellTable2 = Table<std::int16_t, 2>;
using CellTable3 = Table<std::int16_t, 3>;
using TextTable1 = Table<std::string, 1>;
using TextTable2 = Table<std::string, 2>;
using TextTable3 = Table<std::string, 3>;

}  // namespace signsim
