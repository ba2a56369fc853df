// Random "Pfo.Head" files through c_QvlPortfolio::ParseHeaderRecord, and the same bytes as a
// picture folder's commit record through QvlFileCommit_ParseRecord, whose names must all be
// ones a picture folder holds.
#include "foundation/KivHandle.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlPortfolio.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<uint8_t> copy(data, data + size); // exactly the file's bytes, nothing after
    uint32_t current = 0, highest = 0;
    c_QvlPortfolio::ParseHeaderRecord(copy.data(), uint32_t(copy.size()), &current, &highest);
    std::vector<std::string> names;
    QvlFileCommit_ParseRecord(copy.data(), uint32_t(copy.size()), &names);
    for (const std::string& n : names)
        if (!QvlFileCommit_IsCommittable(n) || n.find('/') != std::string::npos) std::abort();
    return 0;
}
