// Value tables name their rows: each row's `name` member becomes its test's name.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace drenvik::tests {

// INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, testing::Values(...), tests::RowName);
inline constexpr struct {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return std::string(row.param.name);
    }
} RowName;

} // namespace drenvik::tests
