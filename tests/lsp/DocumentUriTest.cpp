/*
 * Checks the two conversions between file URIs and paths. A table asks filePathOf for the path of
 * each URI, or nullopt where it gives none, and a second test feeds fileUriOf's result back into
 * filePathOf, so the two must undo each other on those paths.
 */
#include "lsp/DocumentUri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Tshost::Lsp::filePathOf;
using Tshost::Lsp::fileUriOf;

TEST(DocumentUri, FileUrisNameTheFilesEditorsMean) {
    struct Row {
        std::string uri;
        std::optional<std::string> path;
    };
    const Row rows[] = {
        {"file:///srv/m/a_events.xml", "/srv/m/a_events.xml"},
        {"file://localhost/srv/a.xml", "/srv/a.xml"},
        {"FILE:///srv/a.xml", "/srv/a.xml"},
        {"file:///srv/my%20models/%C3%84_products.xml", "/srv/my models/Ä_products.xml"},
        {"file:///C:/m/a_eecs.xml", "C:/m/a_eecs.xml"},
        {"file:///c%3A/m/a_eecs.xml", "c:/m/a_eecs.xml"},
        {"file:///srv/a.xml#frag", "/srv/a.xml"},
        {"untitled:Untitled-1", std::nullopt},
        {"file://server/share/a.xml", std::nullopt},
        {"file:///srv/bad%2", std::nullopt},
        {"file:///srv/bad%zz", std::nullopt},
        {"file:", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uri);
        EXPECT_EQ(filePathOf(row.uri), row.path);
    }
}

TEST(DocumentUri, APathMadeIntoAUriReadsBackTheSame) {
    // The second path would not survive unescaped: '#' would start a fragment and be cut off, and
    // '%_p' is no valid escape, so fileUriOf must encode both.
    for (const std::string path :
         {"/srv/a_events.xml", "/srv/my models/Ä#1%_products.xml", "C:/m/a_eecs.xml"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(filePathOf(fileUriOf(path)), path);
    }
    EXPECT_EQ(fileUriOf("/srv/my models/a.xml"), "file:///srv/my%20models/a.xml");
    EXPECT_EQ(fileUriOf("C:/m/a.xml"), "file:///C:/m/a.xml");
}
