#include "ToolHelp.h"

#include <string_view>

std::string Tshost::helpTopics() {
    // Where locatePlugin looks; on Windows the installation's folder is the tool's own.
    const std::string_view installedFolder = TSHOST_INSTALLED_PLUGIN_DIR;
    const std::string plugin =
        installedFolder == "."
            ? "  " TSHOST_PLUGIN_FILE_NAME "\n"
              "                 the plug-in that run, batch, explain and info load without\n"
              "                 --plugin, beside tshost\n"
            : "  " TSHOST_INSTALLED_PLUGIN_DIR "/" TSHOST_PLUGIN_FILE_NAME "\n"
              "                 the plug-in that run, batch, explain and info load without\n"
              "                 --plugin, from tshost's folder; one beside tshost comes first\n";
    return "Exit status:\n"
           "  0              success\n"
           "  1              a failure: the plug-in cannot be loaded, a file cannot be read or\n"
           "                 written or holds what it must not; or what the command checks does\n"
           "                 not hold: batch --expect finds a row that differs, check an error\n"
           "                 (with --werror, a warning), explain its reading and the plug-in's\n"
           "                 answer at odds, validate a rule that fails\n"
           "  2              a wrong command line\n"
           "  3              validate: no rule fails, but one could not be run\n"
           "\n"
           "Environment:\n"
           "  COLUMNS        the terminal's width, to which batch cuts its progress line, where\n"
           "                 the terminal reports none\n"
           "\n"
           "Files:\n"
           "  MODEL_products.xml, MODEL_events.xml, MODEL_eecs.xml\n"
           "                 a model's three mapping files, beside MODEL_FILE: MODEL is its\n"
           "                 path without the extension\n" +
           plugin +
           "\n"
           "Examples:\n"
           "  tshost check ups.net --werror\n"
           "                 every mistake in the model's mapping files; exit status 1 for a\n"
           "                 warning too, as in a CI job\n"
           "  tshost run ups.net ProductClass=MF-500 SourceId=ENGINE EventId=1001\n"
           "                 the states the plug-in gives for one case\n"
           "  tshost explain ups.net ProductClass=MF-500 SourceId=ENGINE EventId=1001\n"
           "                 why it gives them: the key, the entry that answered, its line\n"
           "  tshost batch ups.net cases.csv -o recorded.csv\n"
           "                 the states of every recorded case, to keep beside the model\n"
           "  tshost batch ups.net recorded.csv --expect\n"
           "                 after an edit of the mapping files: each row whose states changed\n"
           "  tshost validate --model ups.net ./MyCollector.so\n"
           "                 whether a plug-in keeps the contract\n"
           "\n"
           "See also:\n"
           "  xmllint(1)     checks a mapping file against its XML Schema, installed in\n"
           "                 share/tshost/schema/\n"
           "  README.md      the guide to the tool and to writing a plug-in, in the sources\n"
           "                 and in the Windows zip\n";
}
