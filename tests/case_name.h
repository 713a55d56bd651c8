// Names each case of a parameterised test after its `name` field, so a failure says which case.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kivo_test {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
        return case_info.param.name;
    }
};

}  // namespace kivo_test
