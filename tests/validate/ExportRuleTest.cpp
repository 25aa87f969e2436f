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
        // Left by a build without -fvisibility-inlines-hidden or at -O0: std::addressof<char16_t
        // const> and std::min<unsigned long> (return type first), a const member of
        // std::u16string_view, std::allocator<char16_t>'s constructor, __gnu_cxx's allocator,
        // typeinfo name for std::exception, a guard variable of a static inside std::
        ExportCase{"_ZSt9addressofIKDsEPT_RS1_", false},
        ExportCase{"_ZSt11__addressofIKDsEPT_RS1_", false},
        ExportCase{"_ZSt3minImERKT_S2_S2_", false},
        ExportCase{"_ZNKSt17basic_string_viewIDsSt11char_traitsIDsEE4dataEv", false},
        ExportCase{"_ZNSaIDsEC2Ev", false},
        ExportCase{"_ZN9__gnu_cxx13new_allocatorIDsE8allocateEmPKv", false},
        ExportCase{"_ZTSSt9exception", false},
        ExportCase{"_ZGVZNSt6locale5facet18_S_get_c_localeEvE4init", false},
        // Norvik::EvidenceCollector's destructor and vtable, a template of the plug-in's own
        // that answers a std::vector, a C function
        ExportCase{"_ZN6Norvik17EvidenceCollectorD2Ev", true},
        ExportCase{"_ZTVN6Norvik17EvidenceCollectorE", true},
        ExportCase{"_Z6makeitIiESt6vectorIT_SaIS1_EEv", true},
        // a const member of a collector at global scope, a guard variable of a static in the
        // plug-in's own function, a std::min the plug-in defines in a namespace of its own
        ExportCase{"_ZNK18PaperSizeCollector5getIdEv", true},
        ExportCase{"_ZGVZ6makeitvE4once", true}, ExportCase{"_ZN5Paper3minImEERKT_S3_S3_", true},
        ExportCase{"norvikPluginVersion", true}));

TEST(ExportRule, BothEntryPointsMustBeThere) {
    const auto onlyLoad = checkExports({"norvikLoadPlugin"});
    EXPECT_EQ(onlyLoad.outcome, Outcome::Fail);
    EXPECT_EQ(onlyLoad.detail, "norvikUnloadPlugin is not exported");
    EXPECT_EQ(checkExports({}).detail,
              "norvikLoadPlugin is not exported; norvikUnloadPlugin is not exported");
}

} // namespace
