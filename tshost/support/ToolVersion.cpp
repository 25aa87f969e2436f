#include "support/ToolVersion.h"

const char* Tshost::Support::toolVersion() {
    return TSHOST_VERSION;
}

void Tshost::Support::writeVersions(JsonWriter& json, int shapeVersion) {
    json.key("toolVersion");
    json.string(toolVersion());
    json.key("shapeVersion");
    json.number(shapeVersion);
}
