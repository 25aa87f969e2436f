/*
 * Checks the text functions that lead from a model path to its mapping files and from event data
 * to its code. Each table test feeds literal rows through toUtf16 and compares the results
 * exactly, so case and spaces count. The file name test passes base names directly, in the form
 * modelBaseNameOf returns them. Nothing here opens a file; the paths are only text.
 */
#include "mapping/ModelFiles.h"
#include "mapping/EventDataCode.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

namespace {

using Norvik::Text::toUtf16;

TEST(ModelFilesTest, ModelBaseNameIsTheModelPathWithoutItsExtension) {
    struct Row {
        const char* modelNetFile;
        const char* baseName;
    };
    // The last dot is cut only when it stands after the last separator, and both '\\' and '/'
    // separate, even mixed in one path: "/srv/models.v2/printer" keeps its dot, while "dir/.net"
    // shrinks to "dir/".
    const Row rows[] = {
        {"C:\\Models\\printer.net", "C:\\Models\\printer"},
        {"a.b.c", "a.b"},
        {"model", "model"},
        {".net", ""},
        {"", ""},
        {"C:\\dir.old\\model", "C:\\dir.old\\model"},
        {"/srv/models.v2/printer.net", "/srv/models.v2/printer"},
        {"/srv/models.v2/printer", "/srv/models.v2/printer"},
        {"mixed\\dir.x/sub.y\\m.net", "mixed\\dir.x/sub.y\\m"},
        {"dir/.net", "dir/"},
        {"trailing.", "trailing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modelNetFile);
        EXPECT_EQ(Norvik::Mapping::modelBaseNameOf(toUtf16(row.modelNetFile)),
                  toUtf16(row.baseName));
    }
}

TEST(ModelFilesTest, MappingFilesLieBesideTheModelUnderItsBaseName) {
    EXPECT_EQ(Norvik::Mapping::mappingFileNameFromBaseName(u"C:\\Models\\m1",
                                                           Norvik::Mapping::MappingKind::Product),
              u"C:\\Models\\m1_products.xml");
    EXPECT_EQ(Norvik::Mapping::mappingFileNameFromBaseName(u"/srv/m",
                                                           Norvik::Mapping::MappingKind::Event),
              u"/srv/m_events.xml");
    // An empty base name is no error: the suffix alone remains as the file name.
    EXPECT_EQ(Norvik::Mapping::mappingFileNameFromBaseName(u"", Norvik::Mapping::MappingKind::Eec),
              u"_eecs.xml");
}

TEST(EventDataCodeTest, CutsTheCodeBetweenMarkerAndComma) {
    struct Row {
        const char* eventData;
        const char* code;
        // The two flags tell apart the empty codes: "EC=,x" has marker and comma, "EC=1A2B" lacks
        // the comma.
        bool marker;
        bool comma;
        const char* afterMarker;
    };
    // The first "EC=" counts, even inside a word, and the code ends at the next comma: "CODEC=7,x"
    // gives "7", and "E EC=EC=3," gives "EC=3".
    const Row rows[] = {
        {"x=1,EC=1A2B,y=2", "1A2B", true, true, "1A2B,y=2"},
        {"EC=1A2B", "", true, false, "1A2B"},
        {"EC=1A2B;y=2", "", true, false, "1A2B;y=2"},
        {"no marker here,", "", false, false, ""},
        {"ec=1A2B,", "", false, false, ""},
        {"EC=,x", "", true, true, ",x"},
        {"EC= 1A2B ,x", " 1A2B ", true, true, " 1A2B ,x"},
        {"EC=1,EC=2,", "1", true, true, "1,EC=2,"},
        {"CODEC=7,x", "7", true, true, "7,x"},
        {"", "", false, false, ""},
        {"EC=", "", true, false, ""},
        {"EC", "", false, false, ""},
        {"a,b,EC=\xc3\xa9z,", "\xc3\xa9z", true, true, "\xc3\xa9z,"},
        {"E EC=EC=3,", "EC=3", true, true, "EC=3,"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.eventData);
        const std::u16string eventData = toUtf16(row.eventData);
        // Both entry points must yield the same code for a row.
        EXPECT_EQ(Norvik::Mapping::extractEec(eventData), toUtf16(row.code));
        const Norvik::Mapping::EecCut cut = Norvik::Mapping::cutEec(eventData);
        EXPECT_EQ(cut.code, toUtf16(row.code));
        EXPECT_EQ(cut.marker, row.marker);
        EXPECT_EQ(cut.comma, row.comma);
        EXPECT_EQ(cut.afterMarker, toUtf16(row.afterMarker));
    }
}

} // namespace
