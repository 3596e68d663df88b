// Comma-separated tables: split whole, then looked up by cell and by key.
#include "FuzzSupport.h"
#include "data/HCSVFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    HCSVFile csv;
    csv.parseText(fuzz::text(data, size));
    for (int r = 0; r < csv.getRows() && r < 64; ++r)
        for (int c = 0; c <= csv.getCols() && c < 64; ++c) (void)csv.getData(r, c);
    (void)csv.findColsData(0, csv.getData(csv.getRows() / 2, 0));
    return 0;
}
