// Which exported names count as the plug-in's own: the standard library's instantiations and the
// linker's markers do not, anything else does, however it is spelt.

#include "validate/ExportRule.h"

#include <gtest/gtest.h>

namespace {

using Tshost::Validate::checkExports;
using Tshost::Validate::Outcome;

struct ExportCase {
    const char* name;
    bool ownExport;
};

class ExportRuleTest : public testing::TestWithParam<ExportCase> {};

TEST_P(ExportRuleTest, OnlyThePluginsOwnNamesBesideTheEntryPointsFail) {
    const auto result = checkExports({"norvikLoadPlugin", GetParam().name, "norvikUnloadPlugin"});
    EXPECT_EQ(result.outcome, GetParam().ownExport ? Outcome::Fail : Outcome::Pass)
        << result.detail;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExportRuleTest,
    testing::Values(
        // std::u16string::_M_mutate, std::vector<int>::_M_realloc_insert (return type first),
        // typeinfo for std::exception, the linker's end of data
        ExportCase{"_ZNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEE9_M_mutateEmmPKDsm",
                   false},
        ExportCase{"_ZNSt6vectorIiSaIiEE17_M_realloc_insertIJRKiEEEvN9__gnu_cxx17__normal_"
                   "iteratorIPiS1_EEDpOT_",
                   false},
        ExportCase{"_ZTISt9exception", false}, ExportCase{"_edata", false},
        // Norvik::EvidenceCollector's destructor and vtable, a template of the plug-in's own
        // that answers a std::vector, a C function
        ExportCase{"_ZN6Norvik17EvidenceCollectorD2Ev", true},
        ExportCase{"_ZTVN6Norvik17EvidenceCollectorE", true},
        ExportCase{"_Z6makeitIiESt6vectorIT_SaIS1_EEv", true},
        ExportCase{"norvikPluginVersion", true}));

TEST(ExportRule, BothEntryPointsMustBeThere) {
    const auto onlyLoad = checkExports({"norvikLoadPlugin"});
    EXPECT_EQ(onlyLoad.outcome, Outcome::Fail);
    EXPECT_EQ(onlyLoad.detail, "norvikUnloadPlugin is not exported");
    EXPECT_EQ(checkExports({}).detail,
              "norvikLoadPlugin is not exported; norvikUnloadPlugin is not exported");
}

} // namespace
