/*
 * Writes a generated model file and its three mapping files under one shared base name, and keeps
 * the records and bytes for the benchmarks.
 */
#include "DataSet.h"

#include "BenchFiles.h"

#include <cstdio>

using Norvik::Mapping::MappingKind;

namespace Bench {

DataSet makeDataSet(const std::string& dir, std::size_t size, std::size_t productSize) {
    DataSet data;
    data.size = size;
    // Size 1000 with product size 50 gives "m1000p50"; product size 0 gives "m1000".
    const std::string base = dir + "/m" + std::to_string(size) +
                             (productSize == 0 ? "" : "p" + std::to_string(productSize));
    data.modelNetFile = base + ".net";
    // Hosts open the model itself; the plug-in only derives its mapping files' names from it.
    writeFile(data.modelNetFile, "net\n{\n}\n");
    for (MappingKind kind : kKinds) {
        const std::size_t k = leafIndex(kind);
        const std::size_t count =
            kind == MappingKind::Product && productSize != 0 ? productSize : size;
        // The seed depends on the count alone, so a product file of one length has the same
        // entries beside any model size.
        data.records[k] = generateRecords(kind, count, kSeed + count);
        data.bytes[k] = renderMappingFile(kind, data.records[k]);
        data.files[k] = base + mappingSuffix(kind);
        writeFile(data.files[k], data.bytes[k]);
    }
    return data;
}

void removeDataSet(const DataSet& data) {
    // A file already gone is passed over, since the result is ignored.
    for (const std::string& file : data.files)
        std::remove(file.c_str());
    std::remove(data.modelNetFile.c_str());
}

} // namespace Bench
