// A mapping file that is missing while a file that was probably meant for it lies beside it:
// the whole table is lost, which check --werror must not pass.

#include "CheckRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CheckTest::runCheck;

const char* const kProducts =
    "<product_evidence><answer product_class=\"A\" state=\"1\"/></product_evidence>";
const char* const kEvents =
    "<event_evidence><answer source_id=\"S\" event_id=\"1\" state=\"1\"/></event_evidence>";
const char* const kEecs =
    "<eec_evidence><answer event_id=\"1\" eec=\"E\" state=\"1\"/></eec_evidence>";

TEST(MisnamedFile, AMissingFileWithALookAlikeIsAWarningThatNamesIt) {
    const struct {
        const char* name;
        std::vector<std::string> files; ///< beside ups.net, each holding its kind's table
        const char* eecsKind;           ///< the finding about ups_eecs.xml
        const char* names;              ///< in its message; "" for none
        int werrorStatus;
        bool caseOnly = false; ///< the names differ only in case
    } rows[] = {
        {"another case",
         {"ups_products.xml", "ups_events.xml", "ups_EECs.xml"},
         "misnamed-file",
         "ups_EECs.xml' differs from its name only in case",
         1,
         true},
        {"a misspelt suffix",
         {"ups_products.xml", "ups_events.xml", "ups_eec.xml"},
         "misnamed-file",
         "ups_eec.xml' is nearly its name",
         1},
        {"a model name one letter off",
         {"ups_products.xml", "ups_events.xml", "usp_eecs.xml"},
         "misnamed-file",
         "usp_eecs.xml' is nearly its name",
         1},
        {"another model's name, alone",
         {"ups_products.xml", "ups_events.xml", "printer_eecs.xml"},
         "misnamed-file",
         "printer_eecs.xml' holds this table for another model name",
         1},
        // Another model with a table of its own: its file is its own, and ups has no codes.
        {"another model's own table",
         {"ups_products.xml", "ups_events.xml", "printer_products.xml", "printer_eecs.xml"},
         "file-missing",
         "",
         0},
        {"nothing like it", {"ups_products.xml", "ups_events.xml"}, "file-missing", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
#if defined(_WIN32)
        if (row.caseOnly)
            continue; // the file system finds the file whatever its case
#endif
        TestSupport::TempDir dir;
        const std::string model = dir.write("ups.net", "");
        for (const std::string& file : row.files) {
            const bool products = file.find("products") != std::string::npos;
            const bool events = file.find("events") != std::string::npos;
            dir.write(file, products ? kProducts : events ? kEvents : kEecs);
        }
        const CheckTest::CommandResult werror = runCheck({model, "--werror"});
        EXPECT_EQ(werror.status, row.werrorStatus) << werror.out;
        const auto document = CheckTest::jsonOf(runCheck({model, "--json"}).out);
        std::vector<std::string> aboutEecs;
        for (const auto& [unused, finding] : document.get_child("findings")) {
            if (finding.get<std::string>("file") != dir.file("ups_eecs.xml"))
                continue;
            aboutEecs.push_back(finding.get<std::string>("kind"));
            const std::string message = finding.get<std::string>("message");
            if (*row.names != '\0') {
                // Named as the model was given, in the platform's own separators.
                EXPECT_NE(message.find(row.names), std::string::npos) << message;
            }
            EXPECT_NE(message.find("WHAT_EEC answers only state 0"), std::string::npos) << message;
        }
        EXPECT_EQ(aboutEecs, std::vector<std::string>{row.eecsKind});
    }
}

// When none of the model's files is there, the model's own warning says it once, and the files
// are each only missing.
TEST(MisnamedFile, AModelWithoutAnyOfItsFilesIsWarnedOfOnce) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("Ups.net", "");
    dir.write("ups_products.xml", kProducts);
    dir.write("ups_events.xml", kEvents);
    dir.write("ups_eecs.xml", kEecs);
#if defined(_WIN32)
    GTEST_SKIP() << "the file system finds the files whatever their case";
#endif
    EXPECT_EQ(CheckTest::kindsAndLines(runCheck({model, "--json"}).out),
              (std::vector<std::string>{"misnamed-model 0", "file-missing 0", "file-missing 0",
                                        "file-missing 0"}));
}

} // namespace
