#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The case of an enumeration whose raw value is raw: an exact, case-sensitive match, else none.
// Each enumeration supplies its list of cases and a rawValue() overload.
template <typename Enum, std::size_t N>
std::optional<Enum> caseWithRawValue(const std::array<Enum, N>& allCases, const QString& raw)
{
    for (Enum value : allCases) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
