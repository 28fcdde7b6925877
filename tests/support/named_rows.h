#pragma once

#include <concepts>
#include <ostream>
#include <string>

// Rows of a table of cases that carry their own name: it names the row's test in the test list, and a failure
// prints it in place of the row's bytes.
namespace hoarvale::testing {

template <typename Row>
concept NamedRow = requires(const Row &row)
{
    {
        std::string(row.name)
        } -> std::same_as<std::string>;
};

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct RowName {
    template <typename Info>
    requires NamedRow<decltype(Info::param)> std::string operator()(const Info &info) const
    {
        return std::string(info.param.name);
    }
};

// GoogleTest finds a row's printer by argument-dependent lookup, in the namespace of the row's type: a table whose
// rows are declared elsewhere takes this one in with `using testing::PrintTo;` beside them.
template <NamedRow Row>
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

}  // namespace hoarvale::testing
