// What accepts a finding must not hide another: a finding about an entry without a key, or an
// element that is no entry, is keyed by its start tag; a baseline line or an accept comment
// that accepts nothing is reported, as compilers report unused suppressions.

#include "CheckRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CheckTest::runCheck;

std::string products(const std::string& body) {
    return "<product_evidence>\n" + body + "</product_evidence>\n";
}

// "kind line accepted" of each finding about the products file, and of the baseline's.
std::vector<std::string> outcome(const std::string& json, const std::string& baseline) {
    std::vector<std::string> found;
    const auto document = CheckTest::jsonOf(json);
    for (const auto& [unused, finding] : document.get_child("findings")) {
        const std::string file = finding.get<std::string>("file");
        const bool atPlace = finding.get<std::string>("line") != "0";
        if (file != baseline && (file.find("_products.xml") == std::string::npos || !atPlace))
            continue;
        found.push_back(finding.get<std::string>("kind") + " " + finding.get<std::string>("line") +
                        " " +
                        (finding.get<std::string>("accepted") == "true" ? "accepted" : "new"));
    }
    return found;
}

TEST(AcceptedFindings, ABaselineHidesOnlyWhatItRecordedAndSaysWhatItNoLongerMatches) {
    const struct {
        const char* name;
        std::string before; ///< the products file when the baseline is written
        std::string after;  ///< the products file checked against it
        std::vector<std::string> outcome;
        int werrorStatus;
    } rows[] = {
        {"a new misspelt key attribute beside an old one",
         products("  <answer product_clas=\"A\" state=\"1\"/>\n"),
         products("  <answer product_clas=\"A\" state=\"1\"/>\n"
                  "  <answer product_clas=\"B\" state=\"2\"/>\n"),
         // Both are stored under the empty product class: the second one is dropped.
         {"key-missing 2 accepted", "unknown-attribute 2 accepted", "duplicate-key 3 new",
          "key-missing 3 new", "unknown-attribute 3 new"},
         1},
        {"an old one moved, its white space changed",
         products("  <answer product_clas=\"A\" state=\"1\"/>\n"),
         products("\n\n  <answer   product_clas=\"A\"\n    state=\"1\"/>\n"),
         {"key-missing 4 accepted", "unknown-attribute 4 accepted"},
         0},
        {"a new answer in a wrapper beside an old one",
         products("  <group><answer product_class=\"A\" state=\"1\"/></group>\n"),
         products("  <group><answer product_class=\"A\" state=\"1\"/></group>\n"
                  "  <box><answer product_class=\"B\" state=\"1\"/></box>\n"),
         {"ignored-element 2 accepted", "nested-answer 2 accepted", "ignored-element 3 new",
          "nested-answer 3 new"},
         1},
        {"a mistake mended",
         products("  <answer product_class=\"A\" state=\"0\"/>\n"),
         products("  <answer product_class=\"A\" state=\"1\"/>\n"),
         {"unused-baseline 2 new"},
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const std::string model = dir.write("m.net", "");
        dir.write("m_events.xml", "<event_evidence/>");
        dir.write("m_eecs.xml", "<eec_evidence/>");
        dir.write("m_products.xml", row.before);
        const std::string baseline = dir.file("baseline.txt");
        ASSERT_EQ(runCheck({model, "--write-baseline", baseline}).status, 0);
        dir.write("m_products.xml", row.after);
        const CheckTest::CommandResult json = runCheck({model, "--baseline", baseline, "--json"});
        EXPECT_EQ(outcome(json.out, baseline), row.outcome) << json.out;
        const CheckTest::CommandResult text = runCheck({model, "--baseline", baseline, "--werror"});
        EXPECT_EQ(text.status, row.werrorStatus) << text.out;
    }
}

// A baseline line as the tool wrote it before keyless findings had keys of their own: one for
// a keyed entry still accepts it; one with the empty key for an entry accepts nothing now, and
// says so at its line.
TEST(AcceptedFindings, AnOlderBaselineStillAcceptsKeyedEntries) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
    dir.write("m_products.xml", products("  <answer product_class=\"A\" state=\"0\"/>\n"
                                         "  <answer product_clas=\"B\" state=\"1\"/>\n"));
    const std::string baseline = dir.write("old.txt", "# tshost check baseline 1\n"
                                                      "m_products.xml\tstate-zero\tA\n"
                                                      "m_products.xml\tunknown-attribute\t\n");
    const CheckTest::CommandResult json = runCheck({model, "--baseline", baseline, "--json"});
    EXPECT_EQ(outcome(json.out, baseline),
              (std::vector<std::string>{"state-zero 2 accepted", "key-missing 3 new",
                                        "unknown-attribute 3 new", "unused-baseline 3 new"}))
        << json.out;
    const CheckTest::CommandResult text = runCheck({model, "--baseline", baseline});
    EXPECT_NE(text.out.find(baseline + ":3:1: note: the baseline's unknown-attribute for "
                                       "m_products.xml with no key matches no finding"),
              std::string::npos)
        << text.out;
}

TEST(AcceptedFindings, AnAcceptCommentThatAcceptsNothingIsAWarningAtTheName) {
    const struct {
        const char* name;
        const char* comment; ///< right before the entry with state 0, on line 2
        const char* says;    ///< the unused-accept warning at line 2; "" for none
        int column;
    } rows[] = {
        {"the kind the entry has", "<!-- tshost: accept state-zero -->", "", 0},
        {"a misspelt kind", "<!-- tshost: accept state-zer0 -->",
         "accept names state-zer0, which is no kind of finding (did you mean state-zero?): it "
         "accepts nothing",
         23},
        {"a word that is no kind", "<!-- tshost: accept banana: sic -->",
         "accept names banana, which is no kind of finding: it accepts nothing", 23},
        {"a kind the entry does not have", "<!-- tshost: accept state-zero, duplicate-key -->",
         "accept duplicate-key accepts nothing: the element right after this comment has no "
         "duplicate-key finding",
         35},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const std::string model = dir.write("m.net", "");
        const std::string file =
            dir.write("m_products.xml", products(std::string("  ") + row.comment +
                                                 "\n  <answer product_class=\"A\" state=\"0\"/>\n"
                                                 "  <!-- tshost: accept case-twin -->\n"
                                                 "  <answer product_class=\"B\" state=\"1\"/>\n"));
        dir.write("m_events.xml", "<event_evidence/>");
        dir.write("m_eecs.xml", "<eec_evidence/>");
        const CheckTest::CommandResult text = runCheck({model, "--werror"});
        EXPECT_EQ(text.status, 1) << text.out; // the comment before B accepts nothing either
        EXPECT_NE(text.out.find(
                      file + ":4:23: warning: accept case-twin accepts nothing: the element "
                             "right after this comment has no case-twin finding [unused-accept]"),
                  std::string::npos)
            << text.out;
        const std::string at = file + ":2:" + std::to_string(row.column) + ": warning: ";
        if (*row.says == '\0') {
            EXPECT_EQ(text.out.find(file + ":2:"), std::string::npos) << text.out;
        } else {
            EXPECT_NE(text.out.find(at + row.says + " [unused-accept]"), std::string::npos)
                << text.out;
        }
        // The comment's own findings are not what a baseline records.
        const std::string baseline = dir.file("baseline.txt");
        ASSERT_EQ(runCheck({model, "--write-baseline", baseline}).status, 0);
        EXPECT_EQ(runCheck({model, "--baseline", baseline, "--werror"}).status, 1);
    }
}

} // namespace
