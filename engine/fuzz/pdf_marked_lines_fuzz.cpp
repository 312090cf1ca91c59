/*
 * Drives bw_pdf_marked_lines with each fuzzer input through the shared fuzz_path_call helper.
 */
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz_path_call(bw_pdf_marked_lines, data, size);
}
